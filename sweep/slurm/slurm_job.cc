#include "sweep/slurm/slurm_job.h"

#include <algorithm>

namespace sweep {

std::size_t array_task_count(std::size_t cases, std::size_t requested, std::size_t max_array_size) {
  const std::size_t wanted = requested == 0 ? cases : requested;
  return std::min({wanted, cases, max_array_size});
}

Share task_share(std::size_t cases, std::size_t tasks, std::size_t task) {
  if (tasks == 0 || task >= tasks) return {};
  // The first `rest` tasks take one case more.
  const std::size_t base = cases / tasks;
  const std::size_t rest = cases % tasks;
  return {task * base + std::min(task, rest), base + (task < rest ? 1 : 0)};
}

std::size_t task_of_case(std::size_t cases, std::size_t tasks, std::size_t index) {
  if (tasks == 0) return 0;
  const std::size_t base = cases / tasks;
  const std::size_t rest = cases % tasks;
  const std::size_t in_larger = rest * (base + 1);  // the cases of the first `rest` tasks
  return index < in_larger ? index / (base + 1) : rest + (index - in_larger) / base;
}

std::string bash_quote(const std::string& word) {
  std::string quoted = "'";
  for (const char c : word) {
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  return quoted + "'";
}

std::string job_name_of(const std::string& case_file) {
  const std::size_t slash = case_file.find_last_of('/');
  std::string name = slash == std::string::npos ? case_file : case_file.substr(slash + 1);
  for (char& c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '_' || c == '+' || c == '-';
    if (!plain) c = '_';
  }
  return name.empty() ? "ksweep" : name;
}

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
  text += "exec " + bash_quote(job.ksweep) + " task " + bash_quote(job.case_file) + " " +
          bash_quote(job.share_file) + " \"$SLURM_ARRAY_JOB_ID\" \"$SLURM_ARRAY_TASK_ID\" /tasks=" + std::to_string(job.tasks) +
          " /jobs=" + std::to_string(job.jobs) + " " + bash_quote("/korva=" + job.korva) + (job.claim ? " /claim" : "");
  for (const std::string& word : job.task_words) text += " " + bash_quote(word);
  text += "\n";
  return true;
}

}  // namespace sweep
