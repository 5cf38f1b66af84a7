// Asking Slurm's command-line tools for a sweep (sbatch, squeue, scontrol)
// and reading what they answer; the answers' forms are in slurm_state.h.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "sweep/cluster/scheduler.h"

namespace sweep {

// MaxArraySize from `scontrol show config`.
bool read_max_array_size(std::size_t& size, std::string* err);
// `sbatch --parsable WORDS... SCRIPT`: the new job's id.
bool submit_job(const std::string& script, const std::vector<std::string>& words, long long& id, std::string* err);

// Slurm's state of each task of these jobs that squeue still lists, by job
// and task; false with squeue's message.
bool queued_tasks(const std::vector<long long>& jobs, QueuedTasks& states, std::string* err);
// Slurm's state of each task of an ended job. False with scontrol's message
// when it tells none, as of a job it has forgotten.
bool ended_tasks(long long job, std::map<std::size_t, std::string>& states, std::string* err);

}  // namespace sweep
