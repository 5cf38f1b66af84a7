/* A no-op engine for the benchmark: it ends at once. Built with
   -DTOUCH_PARTS it stamps the report parts of its runid as written now, as
   an engine that wrote them would leave them, so that korva joins them.
   Built with -DSLEEP_FROM_INPUT it runs as long as its runid's input file
   says, in seconds (none or an empty file: not at all). Built with
   -DSUM_OF_INPUT it reads the numbers of its input's lines "NAME VALUE",
   writes "f= " and their sum weighted by 1, 2, 3... (and the first one's
   square) to its report, and a completion code: done, or failed where the
   first number is above 0.9, so that a study has an answer to analyse and
   a region where it fails. */
#ifdef SLEEP_FROM_INPUT
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

int main(int argc, char** argv) {
  char name[4096];
  double seconds = 0;
  FILE* f;
  struct timespec pause;
  if (argc < 2 || snprintf(name, sizeof name, "%s.inp", argv[1]) >= (int)sizeof name) return 0;
  f = fopen(name, "r");
  if (f) {
    if (fscanf(f, "%lf", &seconds) != 1) seconds = 0;
    fclose(f);
  }
  pause.tv_sec = (time_t)seconds;
  pause.tv_nsec = (long)((seconds - (double)pause.tv_sec) * 1e9);
  while (seconds > 0 && nanosleep(&pause, &pause) != 0) {
  }
  return 0;
}
#elif defined SUM_OF_INPUT
#include <stdio.h>

int main(int argc, char** argv) {
  char name[4096], label[256];
  double value, first = 0, sum = 0;
  int n = 0;
  FILE* f;
  if (argc < 2 || snprintf(name, sizeof name, "%s.inp", argv[1]) >= (int)sizeof name) return 0;
  f = fopen(name, "r");
  if (f) {
    while (fscanf(f, "%255s %lf", label, &value) == 2) {
      if (n++ == 0) first = value;
      sum += n * value;
    }
    fclose(f);
  }
  snprintf(name, sizeof name, "%s.rep", argv[1]);
  if ((f = fopen(name, "w")) != NULL) {
    fprintf(f, "f= %.17g\n", sum + first * first);
    fclose(f);
  }
  snprintf(name, sizeof name, "%s.cod", argv[1]);
  if ((f = fopen(name, "w")) != NULL) {
    fprintf(f, "KORCOD=%d\nKORRTYP=2\n", first > 0.9 ? 8 : 1);
    fclose(f);
  }
  return 0;
}
#elif defined TOUCH_PARTS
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
