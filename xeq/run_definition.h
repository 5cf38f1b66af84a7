// The run definition file <runid>.def: the key/value lines from which the
// engine learns its input, its run, its installation and the user's
// libraries and settings.
#pragma once

#include <string>

#include "common/exit_status.h"
#include "xeq/run_options.h"

struct RunDefinition {
  std::string input_stem;
  std::string input_ext;
  std::string runid;
  std::string old_runid;
  std::string working_directory;
  std::string engine_directory;
};

// Writes <runid>.def line by line, each existence check made when its line is
// due. Stopped with kExitRefused after the message of a missing file, the
// lines before it left in the file; with kExitFatal after its message when
// the file cannot be written.
StepEnd write_run_definition(const RunDefinition& run, const RunOptions& options);

// The /sponly run: "sponly:" and the script line appended to the earlier
// run's <runid>.def. Stopped with kExitRefused after the refusal of a
// missing <runid>.kspdf or <runid>.def, where kspdf_to_come spares the
// first: the copy that a new runid's problem definition is made by comes
// later. Stopped with kExitFatal after its message when the file cannot be
// opened or the script named by /script is missing.
StepEnd append_sponly_lines(const std::string& runid, const RunOptions& options, bool kspdf_to_come);

// The logon name cut to its first 25 characters, or "dos_user".
std::string definition_user_name();
