/*
 * Works out a default number of array tasks from text alone, running no tool and reading no
 * environment itself. job_request reduces the sbatch words and two environment values to
 * partitions and CPUs per task, and parse_partitions turns scontrol's lines into CPU counts.
 * offered_cpus then picks the count that the request can reach, and default_task_count divides it
 * by the CPUs per task. The caller carries each result to the next step, as nothing is kept
 * between calls.
 */
#include "sweep/slurm/task_choice.h"

#include <algorithm>
#include <cstdlib>

#include "sweep/file_text.h"

namespace sweep {

namespace {

// A count of CPUs or nodes as Slurm writes it: up to nine digits.
bool read_count(const std::string& text, std::size_t& number) {
  // Nine digits fit even a 32-bit long, so atol cannot overflow. Signs, spaces and words such as
  // UNLIMITED fail here and leave number as it was.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  number = std::size_t(std::atol(text.c_str()));
  return true;
}

std::vector<std::string> split_commas(const std::string& text) {
  std::vector<std::string> items;
  std::size_t from = 0;
  for (;;) {
    const std::size_t comma = text.find(',', from);
    const std::string item = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    // Empty items are dropped: "a,,b" gives a and b, and "" gives an empty list, which
    // offered_cpus takes as the default partition.
    if (!item.empty()) items.push_back(item);
    if (comma == std::string::npos) return items;
    from = comma + 1;
  }
}

// The value of an option written --long=V, --long V, -sV or -s V at
// words[i]; i moves past a value in the next word.
bool sbatch_option(const std::vector<std::string>& words, std::size_t& i, const std::string& long_name, char short_name,
                   std::string& value) {
  const std::string& w = words[i];
  const std::string long_form = "--" + long_name;
  const std::string short_form = std::string("-") + short_name;
  // The "=" is part of the comparison, so a longer option that merely begins with long_name does
  // not match.
  if (w.compare(0, long_form.size() + 1, long_form + "=") == 0) {
    value = w.substr(long_form.size() + 1);
    return true;
  }
  if (w == long_form || w == short_form) {
    // An option that ends the words has no value: i stays and the caller keeps what it had.
    if (i + 1 >= words.size()) return false;
    value = words[++i];
    return true;
  }
  if (w.size() > 2 && w.compare(0, 2, short_form) == 0) {
    value = w.substr(2);
    return true;
  }
  return false;
}

// The value of " Key=" in a line of `scontrol show partition --oneliner`.
bool field(const std::string& line, const std::string& key, std::string& value) {
  const std::string wanted = key + "=";
  for (std::size_t at = 0; (at = line.find(wanted, at)) != std::string::npos; at += wanted.size()) {
    // A key counts only at the start of the line or after a space, so that "Nodes=" is not found
    // inside "TotalNodes=2".
    if (at != 0 && line[at - 1] != ' ') continue;
    const std::size_t start = at + wanted.size();
    // For the last field find gives npos, and the count is still large enough for substr to take
    // the rest of the line.
    value = line.substr(start, line.find(' ', start) - start);
    return true;
  }
  return false;
}

}  // namespace

JobRequest job_request(const std::vector<std::string>& sbatch_words, const std::string& env_partition,
                       const std::string& env_cpus_per_task) {
  JobRequest request;
  request.partitions = split_commas(env_partition);
  std::size_t cpus = 0;
  if (read_count(env_cpus_per_task, cpus) && cpus > 0) request.cpus_per_task = cpus;
  // Words are read after the environment values and replace them, and a later word replaces an
  // earlier one. A CPU count that is zero or no number changes nothing.
  for (std::size_t i = 0; i < sbatch_words.size(); ++i) {
    std::string value;
    if (sbatch_option(sbatch_words, i, "partition", 'p', value))
      request.partitions = split_commas(value);
    else if (sbatch_option(sbatch_words, i, "cpus-per-task", 'c', value) && read_count(value, cpus) && cpus > 0)
      request.cpus_per_task = cpus;
  }
  return request;
}

std::vector<std::string> show_partition_arguments() { return {"show", "partition", "--oneliner"}; }

// After false, partitions holds the lines read before the bad one.
bool parse_partitions(const std::string& out, std::vector<Partition>& partitions) {
  partitions.clear();
  for (const std::string& line : split_lines(out)) {
    if (line.find_first_not_of(' ') == std::string::npos) continue;
    Partition p;
    std::string is_default, cpus, nodes, per_node;
    if (!field(line, "PartitionName", p.name) || !field(line, "TotalCPUs", cpus) || !read_count(cpus, p.cpus))
      return false;
    p.is_default = field(line, "Default", is_default) && is_default == "YES";
    std::size_t node_count = 0, most = 0;
    // The cap applies only when both numbers can be read: 40 CPUs on 2 nodes of at most 6 become
    // 12, while MaxCPUsPerNode=UNLIMITED leaves TotalCPUs as it is.
    if (field(line, "TotalNodes", nodes) && read_count(nodes, node_count) && field(line, "MaxCPUsPerNode", per_node) &&
        read_count(per_node, most))
      p.cpus = std::min(p.cpus, node_count * most);
    partitions.push_back(p);
  }
  return true;
}

std::size_t offered_cpus(const std::vector<Partition>& partitions, const JobRequest& request) {
  std::size_t cpus = 0;
  for (const Partition& p : partitions) {
    const bool named = request.partitions.empty()
                           ? p.is_default
                           : std::find(request.partitions.begin(), request.partitions.end(), p.name) !=
                                 request.partitions.end();
    if (named) cpus = std::max(cpus, p.cpus);
  }
  return cpus;
}

std::size_t default_task_count(std::size_t cases, std::size_t cpus, const JobRequest& request) {
  // The division rounds down: 15 CPUs at 4 per task give 3 tasks, and at 16 per task give 0,
  // raised to 1. The inner max keeps a request with 0 CPUs per task from dividing by zero.
  return std::max<std::size_t>(1, std::min(cases, cpus / std::max<std::size_t>(1, request.cpus_per_task)));
}

}  // namespace sweep
