/*
 * Turns the text of scontrol and squeue into numbers and task states, and builds the arguments
 * that make the tools print those forms. Text is cut into lines, lines into fields, and fields
 * pass through strict digit readers, so an unexpected form makes the parser return false instead
 * of giving a guessed value. No tool is run here and no state is kept between calls. Output
 * arguments may be partly filled after a false, so callers should use them only after a true.
 */
#include "sweep/slurm/slurm_state.h"

#include <algorithm>
#include <limits>

#include "sweep/file_text.h"

namespace sweep {

namespace {

// Digits alone, their value no more than limit.
bool read_digits(const std::string& text, unsigned long long limit, unsigned long long& value) {
  // Without this an empty field would pass as 0, and a list such as "1," would gain a task 0.
  if (text.empty()) return false;
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    const unsigned digit = static_cast<unsigned>(c - '0');
    // Asks before multiplying whether value * 10 + digit would pass the limit, so nothing
    // overflows. With limit 4000000 and value 400000, digit 0 passes, while digit 1 gives 3999999
    // / 10 = 399999 and is refused. The limit must be at least 9, or limit - digit would wrap
    // around.
    if (value > (limit - digit) / 10) return false;
    value = value * 10 + digit;
  }
  return true;
}

bool parse_job_id(const std::string& text, long long& job) {
  unsigned long long value;
  if (!read_digits(text, std::numeric_limits<long long>::max(), value)) return false;
  job = static_cast<long long>(value);
  return true;
}

bool parse_task_index(const std::string& text, std::size_t& task) {
  unsigned long long value;
  // The ceiling itself is no index, so the largest one accepted is 4000000.
  if (!read_digits(text, kSlurmTaskIndexLimit - 1, value)) return false;
  task = static_cast<std::size_t>(value);
  return true;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines = split_lines(text);
  // Blank lines go first, since the parsers below refuse a whole answer for one line they cannot
  // read.
  lines.erase(std::remove_if(lines.begin(), lines.end(),
                             [](const std::string& line) { return line.find_first_not_of(' ') == std::string::npos; }),
              lines.end());
  return lines;
}

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The value of "Key = value" in `scontrol show config`.
bool config_value(const std::string& show_config, const std::string& key, std::string& value) {
  for (const std::string& line : lines_of(show_config)) {
    const std::size_t equals = line.find('=');
    // The whole key must be equal, so MaxArraySizeX is not taken for MaxArraySize. The first line
    // with the key wins.
    if (equals == std::string::npos || trimmed(line.substr(0, equals)) != key) continue;
    value = trimmed(line.substr(equals + 1));
    return true;
  }
  return false;
}

// The leading number of a value such as "30 sec".
bool leading_number(const std::string& value, unsigned long long limit, unsigned long long& number) {
  // "30 sec" is cut at its blank to "30"; a value without a blank is read whole.
  return read_digits(value.substr(0, value.find(' ')), limit, number);
}

// The value of " Key=" in a one-line record of `scontrol show job -o`, from
// position `from` on: up to the next blank.
bool record_field(const std::string& line, const std::string& key, std::size_t from, std::string& value) {
  const std::string wanted = key + "=";
  std::size_t at = from;
  for (;;) {
    at = line.find(wanted, at);
    if (at == std::string::npos) return false;
    // A match counts only at the start of a field: looking for JobId, the one inside
    // ArrayJobId=435 is passed over and the search goes on behind it.
    if (at == 0 || line[at - 1] == ' ') break;
    at += wanted.size();
  }
  const std::size_t start = at + wanted.size();
  const std::size_t end = line.find(' ', start);
  value = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
  return true;
}

}  // namespace

bool parse_cluster_limits(const std::string& show_config, ClusterLimits& limits) {
  std::string size, wait;
  unsigned long long size_number, wait_number;
  if (!config_value(show_config, "MaxArraySize", size) || !config_value(show_config, "KillWait", wait) ||
      !leading_number(size, kSlurmTaskIndexLimit, size_number) ||
      !leading_number(wait, std::numeric_limits<long long>::max(), wait_number))
    return false;
  // Written only when both values were read, so a failed call leaves limits as it was.
  limits.max_array_size = static_cast<std::size_t>(size_number);
  limits.kill_wait = static_cast<long long>(wait_number);
  return true;
}

bool parse_task_ids(const std::string& text, std::vector<std::size_t>& ids) {
  std::string list = text;
  // The brackets go before the percent sign is looked for: "[4-5%1]" becomes "4-5%1", then "4-5".
  if (list.size() >= 2 && list.front() == '[' && list.back() == ']') list = list.substr(1, list.size() - 2);
  // The limit of a pending range ("%2") says how many run at once, not which.
  if (const std::size_t percent = list.find('%'); percent != std::string::npos) {
    unsigned long long limit;
    // All that follows the first percent sign must be digits, so "2%" and "1%2,3" are both
    // refused.
    if (!read_digits(list.substr(percent + 1), kSlurmTaskIndexLimit, limit)) return false;
    list.erase(percent);
  }
  ids.clear();
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = list.find(',', start);
    const std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const std::size_t dash = item.find('-');
    std::size_t first, last;
    // Without a dash the whole item is the index. With a leading dash, as in "-2", the part before
    // it is empty and refused.
    if (!parse_task_index(item.substr(0, dash), first)) return false;
    last = first;
    if (dash != std::string::npos && (!parse_task_index(item.substr(dash + 1), last) || last < first))
      return false;
    // No array holds more tasks than there are indexes: a list of ranges
    // that would is no answer of Slurm's.
    if (ids.size() + (last - first + 1) > kSlurmTaskIndexLimit) return false;
    // The size was checked just above, before anything is added, so a short text cannot make the
    // vector grow past the ceiling. An index named twice is kept twice.
    for (std::size_t id = first; id <= last; ++id) ids.push_back(id);
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

std::vector<std::string> squeue_arguments(const std::vector<long long>& jobs) {
  std::string list;
  // %F in the format below is the id of the array, not of the single task, so it compares with the
  // ids given here.
  for (const long long job : jobs) list += (list.empty() ? "" : ",") + std::to_string(job);
  // -r: a line per task, pending ones too; the reason last, as it may hold
  // blanks.
  return {"--noheader", "--array", "--jobs=" + list, "--format=%F %K %T %r"};
}

bool parse_squeue(const std::string& out, std::vector<TaskState>& tasks) {
  tasks.clear();
  for (const std::string& line : lines_of(out)) {
    const std::size_t a = line.find(' ');
    // A blank that is not found carries through to c, so one test covers a line with too few
    // fields. In "423 2 PENDING JobArrayTaskLimit" the blanks are at 3, 5 and 13, and the state is
    // the 7 characters from 6 on.
    const std::size_t b = a == std::string::npos ? a : line.find(' ', a + 1);
    const std::size_t c = b == std::string::npos ? b : line.find(' ', b + 1);
    if (c == std::string::npos) return false;
    TaskState task;
    if (!parse_job_id(line.substr(0, a), task.job) || !parse_task_index(line.substr(a + 1, b - a - 1), task.task))
      return false;
    task.state = line.substr(b + 1, c - b - 1);
    task.reason = line.substr(c + 1);
    // Two blanks in a row after the index would give an empty state, which lost_to_the_cluster
    // reads as forgotten by Slurm.
    if (task.state.empty()) return false;
    tasks.push_back(task);
  }
  return true;
}

std::vector<std::string> show_job_arguments(long long job) {
  return {"show", "job", "--oneliner", std::to_string(job)};
}

bool parse_show_job(const std::string& out, std::vector<TaskState>& tasks) {
  tasks.clear();
  for (const std::string& line : lines_of(out)) {
    std::string job, ids, state, reason;
    if (!record_field(line, "ArrayJobId", 0, job) || !record_field(line, "ArrayTaskId", 0, ids)) return false;
    // The job name is free text and comes before the state: look past it.
    std::size_t after_name = line.find(" UserId=", line.find("JobName="));
    // Reached when the record has no JobName, or no UserId after it; the state and reason are then
    // looked for from the start of the record.
    if (after_name == std::string::npos) after_name = 0;
    if (!record_field(line, "JobState", after_name, state) || !record_field(line, "Reason", after_name, reason))
      return false;
    TaskState task;
    std::vector<std::size_t> indexes;
    if (!parse_job_id(job, task.job) || !parse_task_ids(ids, indexes) || state.empty()) return false;
    task.state = state;
    task.reason = reason;
    // One record can stand for many tasks: "2-4%2" gives three entries, 2, 3 and 4, with the same
    // state and reason.
    for (const std::size_t index : indexes) {
      task.task = index;
      tasks.push_back(task);
    }
  }
  return true;
}

// The empty string stands for a task Slurm no longer knows. A state outside this list counts as
// the task's own end, so a new state name gives false until it is added.
bool lost_to_the_cluster(const std::string& state) {
  for (const char* ended : {"", "NODE_FAIL", "PREEMPTED", "BOOT_FAIL", "TIMEOUT", "DEADLINE"})
    if (state == ended) return true;
  return false;
}

}  // namespace sweep
