/*
 * Replaces the run's command file with one line that sets korcmd from the input stem and the
 * echoed arguments.
 */
#include "xeq/command_file.h"

#include <cstdio>

#include "platform/platform.h"
#include "xeq/paths.h"

bool write_command_file(const CommandLine& command) {
  const std::string command_file = command.names.runid + ".cmd";
  std::FILE* file = platform::open_rewrite(command_file);
  if (file == nullptr) {
    std::fprintf(stderr, "Could not open %s for writing", quote_if_spaced(command_file).c_str());
    return false;
  }
  // A non-empty echo starts with its own blank: stem a and echo " r2" give "korva0 a r2".
  std::fprintf(file, "set korcmd=korva0 %s%s\n", quote_if_spaced(command.names.input_stem).c_str(),
               command.echo.c_str());
  platform::close_rewrite(file);
  return true;
}
