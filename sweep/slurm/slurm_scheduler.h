// Slurm as a cluster's scheduler (cluster/scheduler.h): the cases as a job
// array of sbatch (slurm_job.h), the tasks' states from squeue and, while
// Slurm still knows an ended job, scontrol show job (slurm_state.h), and
// scancel. Slurm's tools run on posix only.
#pragma once

#include "sweep/cluster/scheduler.h"

namespace sweep {

Scheduler& slurm_scheduler();

}  // namespace sweep
