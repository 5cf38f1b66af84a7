#include "sweep/commands/commands.h"
#include "sweep/slurm/slurm_backend.h"

namespace sweep {

namespace {

// The task of a submission is its back end's; Slurm's job script starts it.
CommandEnd task_command(const std::vector<std::string>& words) { return slurm_backend().run_task(words); }

}  // namespace

const Command kTaskCommand{"task", task_command, nullptr, nullptr, nullptr};

}  // namespace sweep
