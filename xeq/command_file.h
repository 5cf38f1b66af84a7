// The command file <runid>.cmd: the command as the user gave it, for the
// engine.
#pragma once

#include "xeq/command_line.h"

// Writes <runid>.cmd; false after its message when it cannot be opened.
bool write_command_file(const CommandLine& command);
