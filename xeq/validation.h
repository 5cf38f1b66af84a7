// Request validation: the runid, the input and data files, the /sponly rules,
// and the command file.
#pragma once

#include "xeq/command_line.h"

// Derives the runid when none was given.
void derive_runid(RunNames& names);

// Steps from the input-file test to the /sponly append. 0 when the request
// may run, -1 after a refusal's message. Ends the process on the fatal
// conditions.
int validate_request(CommandLine& command);

// Writes <runid>.cmd; ends the process when it cannot be opened.
void write_command_file(const CommandLine& command);
