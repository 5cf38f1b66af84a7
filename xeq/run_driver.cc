// (stub: to be written)
#include "xeq/run_driver.h"

#include "common/exit_status.h"
#include "common/help.h"
#include "xeq/command_line.h"

int run_driver(int argc, const char* const* argv) {
  if (is_help_request(argc, argv)) {
    show_help();
    return kExitDone;
  }
  CommandLine command;
  split_input(argv[1], command.names);
  if (!parse_command_line(argc, argv, command)) return kExitRefused;
  return kExitDone;
}
