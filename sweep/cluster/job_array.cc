/*
 * Holds the arithmetic and the shell text of a job array, without touching files or keeping state.
 * task_share deals the cases out in blocks and task_of_case goes the other way, so the two must
 * change together. The command line is built from quoted words so that paths reach the task
 * unchanged.
 */
#include "sweep/cluster/job_array.h"

#include <algorithm>

namespace sweep {

std::size_t array_task_count(std::size_t cases, std::size_t requested, std::size_t max_array_size) {
  const std::size_t wanted = requested == 0 ? cases : requested;
  // The smallest wins, so 0 cases or a limit of 0 gives 0 tasks.
  return std::min({wanted, cases, max_array_size});
}

Share task_share(std::size_t cases, std::size_t tasks, std::size_t task) {
  if (tasks == 0 || task >= tasks) return {};
  // The first `rest` tasks take one case more.
  const std::size_t base = cases / tasks;
  const std::size_t rest = cases % tasks;
  // For 20 cases and 8 tasks, base is 2 and rest is 4. Task 5 starts at 5 * 2 + min(5, 4) = 14 and
  // takes 2 cases, while task 1 starts at 3 and takes 3.
  return {task * base + std::min(task, rest), base + (task < rest ? 1 : 0)};
}

std::size_t task_of_case(std::size_t cases, std::size_t tasks, std::size_t index) {
  if (tasks == 0) return 0;
  const std::size_t base = cases / tasks;
  const std::size_t rest = cases % tasks;
  const std::size_t in_larger = rest * (base + 1);  // the cases of the first `rest` tasks
  // With 20 cases and 8 tasks, in_larger is 12: case 7 gives 7 / 3 = task 2, and case 15 gives 4 +
  // 3 / 2 = task 5. With fewer cases than tasks base is 0, but in_larger then equals cases, so a
  // valid index never reaches the division by base.
  return index < in_larger ? index / (base + 1) : rest + (index - in_larger) / base;
}

std::string bash_quote(const std::string& word) {
  std::string quoted = "'";
  for (const char c : word) {
    // Nothing can be escaped within single quotes, so the quote is closed, an escaped ' added and
    // the quote opened again.
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  return quoted + "'";
}

std::string job_name_of(const std::string& case_file) {
  const std::size_t slash = case_file.find_last_of('/');
  std::string name = slash == std::string::npos ? case_file : case_file.substr(slash + 1);
  // Goes byte by byte, so a letter of several bytes becomes as many underscores.
  for (char& c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '_' || c == '+' || c == '-';
    if (!plain) c = '_';
  }
  return name.empty() ? "ksweep" : name;
}

std::string task_command_line(const JobScript& job, const std::string& job_id, const std::string& task_index) {
  // exec puts ksweep in the shell's place, so signals and the exit status pass without a shell
  // between. job_id and task_index stay unquoted because the shell has to expand them.
  std::string line = "exec " + bash_quote(job.ksweep) + " task " + bash_quote(job.case_file) + " " +
                     bash_quote(job.share_file) + " " + job_id + " " + task_index + " /tasks=" +
                     std::to_string(job.tasks) + " /jobs=" + std::to_string(job.jobs) + " " +
                     bash_quote("/korva=" + job.korva) + " /scheduler=" + job.scheduler + (job.claim ? " /claim" : "");
  for (const std::string& word : job.task_words) line += " " + bash_quote(word);
  return line + "\n";
}

}  // namespace sweep
