#include "sweep/slurm/slurm_job.h"

namespace sweep {

namespace {

// An output file in the sweep folder as an #SBATCH word. sbatch reads these
// lines with quotes as bash does, and a backslash escaping the next
// character even inside single quotes; the pattern then expands %A (the
// array's job id) and %a (the task index), so a % of the folder is doubled.
bool output_pattern(const std::string& folder, const char* suffix, std::string& word) {
  if (folder.find_first_of("\\\n\r") != std::string::npos) return false;
  std::string pattern;
  for (const char c : folder) {
    if (c == '%') pattern += "%%";
    else pattern += c;
  }
  word = bash_quote(pattern + "/slurm-%A_%a." + suffix);
  return true;
}

}  // namespace

bool job_script_text(const JobScript& job, std::string& text) {
  std::string output, error;
  if (!output_pattern(job.sweep_folder, "out", output) || !output_pattern(job.sweep_folder, "err", error))
    return false;
  std::string array = "0-" + std::to_string(job.tasks == 0 ? 0 : job.tasks - 1);
  if (job.limit > 0) array += "%" + std::to_string(job.limit);

  text = "#!/bin/bash\n";
  text += "#SBATCH --job-name=" + job_name_of(job.case_file) + "\n";
  text += "#SBATCH --array=" + array + "\n";
  text += "#SBATCH --output=" + output + "\n";
  text += "#SBATCH --error=" + error + "\n";
  text += "# One task of the sweep: its share of the cases, run by the installation\n";
  text += "# that submitted them (the nodes see it at the same paths).\n";
  text += task_command_line(job, "\"$SLURM_ARRAY_JOB_ID\"", "\"$SLURM_ARRAY_TASK_ID\"");
  return true;
}

}  // namespace sweep
