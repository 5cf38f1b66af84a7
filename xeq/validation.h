// Request validation: the input and data files, the /sponly rules, the
// probe of the runid, the runid's characters and the names' lengths.
#pragma once

#include "xeq/command_line.h"

// The checks in their order, the first broken rule deciding. False after the
// refusal's message. runid_file_made: a file of the runid's name and another
// three-letter extension (its lock) was just created in the working
// directory, which proves what the probe would.
bool validate_request(const CommandLine& command, bool runid_file_made);

// True when the runid holds a character that korva refuses in one: a path
// separator ("\\", "/", ":") or a dot.
bool has_special_characters(const std::string& runid);
