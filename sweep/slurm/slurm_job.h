// Slurm's job script of a submission's job array.
#pragma once

#include <string>

#include "sweep/cluster/job_array.h"

namespace sweep {

// The bash script of the job array, its options as #SBATCH lines, each
// task started by task_command_line. False when the sweep folder cannot be
// named to Slurm in an output file pattern: one holding a backslash (Slurm
// then drops every backslash and expands none of the pattern) or a line
// break (an #SBATCH option is one line).
bool job_script_text(const JobScript& job, std::string& text);

}  // namespace sweep
