// Run preparation and the engine run: the run definition file, the status
// files, the engine launch and the result files.
#pragma once

#include <string>

#include "common/exit_status.h"
#include "xeq/run_options.h"

// Goes on, with kExitDone, or kExitNotStarted when the engine could not be
// started; stopped when the run was refused, with kExitRefused, or
// kExitNotStarted when the debugger could not be located or started; or
// with kExitFatal.
// With copy_kspdf the old runid's problem definition is copied to the
// runid's once the run can no longer be refused, before the engine starts.
StepEnd prepare_and_run(const std::string& input_stem, const std::string& runid,
                    const std::string& old_runid, const RunOptions& options,
                    const std::string& input_ext, bool copy_kspdf);
