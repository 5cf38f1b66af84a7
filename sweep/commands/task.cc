#include "sweep/commands/commands.h"
#include "sweep/cluster/cluster_backend.h"

namespace sweep {

namespace {

// The task of a submission is its back end's; a cluster's job script
// starts it, naming its scheduler.
CommandEnd task_command(const std::vector<std::string>& words) {
  return cluster_backend(*schedulers()[0]).run_task(words);
}

}  // namespace

const Command kTaskCommand{"task", task_command, nullptr, nullptr, nullptr};

}  // namespace sweep
