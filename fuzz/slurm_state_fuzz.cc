// The readers of Slurm's answers (squeue, scontrol show job, scontrol show
// config, array task ids) on any text: no task index they give reaches
// Slurm's own limit, and an array's ids are never more than it can hold.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sweep/slurm/slurm_state.h"

namespace {

void check(const std::vector<sweep::TaskState>& tasks) {
  for (const sweep::TaskState& t : tasks)
    if (t.task >= sweep::kSlurmTaskIndexLimit || t.job < 0 || t.state.empty()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<sweep::TaskState> tasks;
  if (sweep::parse_squeue(text, tasks)) check(tasks);
  if (sweep::parse_show_job(text, tasks)) check(tasks);
  sweep::ClusterLimits limits;
  if (sweep::parse_cluster_limits(text, limits) && limits.max_array_size > sweep::kSlurmTaskIndexLimit)
    __builtin_trap();
  std::vector<std::size_t> ids;
  if (sweep::parse_task_ids(text, ids)) {
    if (ids.size() > sweep::kSlurmTaskIndexLimit) __builtin_trap();
    for (const std::size_t id : ids)
      if (id >= sweep::kSlurmTaskIndexLimit) __builtin_trap();
  }
  return 0;
}
