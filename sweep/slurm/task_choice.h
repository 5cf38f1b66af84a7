// How many array tasks a submission gets when the user names none: as many
// as the CPUs of the job's partition can run at once (each task runs /jobs
// cases on --cpus-per-task CPUs), never more than there are cases, within
// MaxArraySize. The tasks claim their cases as they go, so short cases pack
// into these few tasks and long ones still spread over the partition.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace sweep {

// What the sbatch words ask of the job that matters here, with sbatch's
// own input variables (SBATCH_PARTITION, SBATCH_CPUS_PER_TASK) under them,
// as sbatch reads them.
struct JobRequest {
  std::vector<std::string> partitions;  // empty: the cluster's default
  std::size_t cpus_per_task = 1;
};
JobRequest job_request(const std::vector<std::string>& sbatch_words, const std::string& env_partition,
                       const std::string& env_cpus_per_task);

struct Partition {
  std::string name;
  bool is_default = false;
  std::size_t cpus = 0;  // its CPUs, or its nodes times MaxCPUsPerNode when that is less
};
// scontrol's words for one line per partition, which parse_partitions reads.
std::vector<std::string> show_partition_arguments();
// False when a line lacks a name or its CPUs.
bool parse_partitions(const std::string& out, std::vector<Partition>& partitions);

// The CPUs the job's partition offers: of the partitions named the largest
// (the job runs in one of them), else the default's; 0 when none is known.
std::size_t offered_cpus(const std::vector<Partition>& partitions, const JobRequest& request);

// The tasks for cases on those CPUs: at least one.
std::size_t default_task_count(std::size_t cases, std::size_t cpus, const JobRequest& request);

}  // namespace sweep
