// The reader of scontrol's partitions on any text: each partition it gives
// is named where the text says PartitionName=, its CPUs are within the nine
// digits read; and for any request (sbatch words taken from the text too)
// a submission gets at least one task and no more than it has cases.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sweep/slurm/task_choice.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<sweep::Partition> partitions;
  if (!sweep::parse_partitions(text, partitions)) return 0;
  for (const sweep::Partition& p : partitions)
    if (p.cpus > 999999999u || text.find("PartitionName=" + p.name) == std::string::npos) __builtin_trap();

  std::vector<std::string> words;
  for (std::size_t from = 0; from < text.size();) {
    std::size_t blank = text.find_first_of(" \n", from);
    if (blank == std::string::npos) blank = text.size();
    if (blank > from) words.push_back(text.substr(from, blank - from));
    from = blank + 1;
  }
  const sweep::JobRequest requests[] = {sweep::job_request({}, "", ""), sweep::job_request(words, "", ""),
                                        sweep::job_request({}, partitions.empty() ? "" : partitions[0].name, "3")};
  for (const sweep::JobRequest& request : requests) {
    const std::size_t cpus = sweep::offered_cpus(partitions, request);
    for (const std::size_t cases : {std::size_t(0), std::size_t(1), std::size_t(1000000)}) {
      const std::size_t tasks = sweep::default_task_count(cases, cpus, request);
      if (tasks < 1 || tasks > std::max<std::size_t>(1, cases) || tasks > std::max<std::size_t>(1, cpus))
        __builtin_trap();
    }
  }
  return 0;
}
