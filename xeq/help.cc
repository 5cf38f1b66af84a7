#include "xeq/help.h"

#include <cstdio>
#include <string>

#include "install/install_search.h"

namespace {

constexpr int kPageLines = 21;
constexpr int kLineBufferSize = 256;  // pieces of at most 255 characters

std::string installed_help_path() {
  // Used whether found or not: a missing file then fails to open.
  return find_install_file(install_name("korva.help"), nullptr);
}

}  // namespace

void show_help(const char* path) {
  const std::string help_path = path != nullptr ? std::string(path) : installed_help_path();
  std::FILE* file = std::fopen(help_path.c_str(), "r");
  if (file == nullptr) {
    std::fputs("Error opening help file\n", stderr);
    return;
  }
  int count = 0;
  while (!std::feof(file)) {
    char line[kLineBufferSize];
    line[0] = '\0';
    // The read that meets the end prints nothing but still counts toward the
    // page; a read error (a directory opened as a file) ends the display.
    if (std::fgets(line, kLineBufferSize, file) == nullptr && std::ferror(file)) break;
    std::fprintf(stderr, "%s", line);
    if (++count == kPageLines) {
      std::fputs("Press Enter to continue\n", stderr);
      // On the screen before the wait, however the stream is buffered.
      std::fflush(stderr);
      std::getchar();
      count = 0;
    }
  }
  std::fclose(file);
}
