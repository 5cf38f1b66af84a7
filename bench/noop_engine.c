/* A no-op engine for the benchmark: it ends at once. Built with
   -DTOUCH_PARTS it stamps the report parts of its runid as written now, as
   an engine that wrote them would leave them, so that korva joins them. */
#ifdef TOUCH_PARTS
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

int main(int argc, char** argv) {
  static const char* const parts[] = {".rp1", ".rp2"};
  char name[4096];
  if (argc < 2) return 0;
  for (int i = 0; i < 2; ++i) {
    if (snprintf(name, sizeof name, "%s%s", argv[1], parts[i]) >= (int)sizeof name) return 1;
    utimensat(AT_FDCWD, name, NULL, 0);
  }
  return 0;
}
#else
int main(void) { return 0; }
#endif
