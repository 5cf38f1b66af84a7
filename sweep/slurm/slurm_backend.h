// Slurm as a back end of a sweep (backend.h): the cases submitted as a job
// array (slurm_submit.h), their states from Slurm's answers
// (case_states.h), the wait of submit /wait with the resubmission of the
// cases the cluster lost, scancel, and the entry of one array task
// (slurm_task.h). Slurm's tools run on posix only.
#pragma once

#include "sweep/backend.h"

namespace sweep {

Backend& slurm_backend();

}  // namespace sweep
