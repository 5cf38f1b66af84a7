// A cluster as a back end of a sweep (backend.h), over its scheduler
// (scheduler.h): the cases submitted as a job array (cluster_submit.h),
// their states from the schedulers of the sweep's jobs (case_states.h), the
// wait of submit /wait with the resubmission of the cases the cluster lost,
// the cancel, and the entry of one array task (cluster_task.h). The
// schedulers' tools run on posix only.
#pragma once

#include <string>

#include "sweep/backend.h"
#include "sweep/cluster/scheduler.h"

namespace sweep {

// The back end of this scheduler. Its states and its cancel are of every
// job of a sweep, each by the scheduler kept in its job file.
Backend& cluster_backend(Scheduler& scheduler);

// The scheduler that submit uses: the one named (its word), else the one
// whose submitting tool is on PATH. False with the message when none is
// named and none or several are there, or the word names none.
bool choose_scheduler(const std::string& named, Scheduler*& scheduler, std::string* err);

}  // namespace sweep
