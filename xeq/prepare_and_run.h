// Run preparation and the engine run: the run definition file, the status
// files, the engine launch and the result files.
#pragma once

#include <string>

#include "xeq/run_options.h"

// The exit status of a run that went through its steps: kExitDone, or
// kExitNotStarted when the engine could not be started. Negative when the
// run was refused: the exit status negated, -kExitRefused, or
// -kExitNotStarted when the debugger could not be located or started. Ends
// the process on the fatal conditions.
// With copy_kspdf the old runid's problem definition is copied to the
// runid's once the run can no longer be refused, before the engine starts.
int prepare_and_run(const std::string& input_stem, const std::string& runid,
                    const std::string& old_runid, const RunOptions& options,
                    const std::string& input_ext, bool copy_kspdf);
