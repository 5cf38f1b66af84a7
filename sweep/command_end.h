// How one of ksweep's commands ends: what ksweep's main makes of it. Only
// the main prints the message and ends the process; the commands, and a
// back end's task, return it.
#pragma once

#include <string>

namespace sweep {

// The exit statuses: every case done, or not (or an error).
constexpr int kExitAllDone = 0;
constexpr int kExitNotAllDone = 1;

struct CommandEnd {
  int status = kExitNotAllDone;
  std::string message;  // for the standard error stream; none when empty
  // The interrupt that stopped the command (SIGINT or SIGTERM), or 0:
  // ksweep then ends as an interrupted korva does.
  int interrupt = 0;
};

// A command that ends with this status, having told what it had to.
inline CommandEnd finished(int status) { return CommandEnd{status, "", 0}; }

// A command that ends on an error: its message (empty when it has been
// told already).
inline CommandEnd refused(std::string message) { return CommandEnd{kExitNotAllDone, std::move(message), 0}; }

}  // namespace sweep
