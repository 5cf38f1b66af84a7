// The states of a sweep's cases submitted to a cluster that have no record
// of their submission yet, from what the schedulers of their jobs say of
// their array tasks: the cluster back ends' state reader.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "sweep/case_file.h"
#include "sweep/case_view.h"
#include "sweep/cluster/scheduler.h"

namespace sweep {

// True when cases of the file were submitted to a cluster (a job of the
// sweep is recorded).
bool has_submitted_jobs(const CaseFile& file);

// A job of the sweep that still has tasks queued or running.
struct ActiveJob {
  Scheduler* scheduler = nullptr;
  long long id = 0;
};

// Of the file's cases, whose views (in its order, their records as
// current_record.h judges them) are given, those of a submission that have
// no record of it yet: pending or running (their scheduler says so), not
// run (their task's halt rule stopped it before them, see sweep_stop.h),
// lost (their task has ended; the scheduler's state while it still knows
// it, or its word for a cancel when ksweep cancel ended the job), or the
// record their task wrote since the records were read. Each scheduler is
// asked once, and only about such cases; active (when given) is then the
// jobs that still have tasks queued or running. False with the
// scheduler's message when it cannot be asked.
bool read_sweep_state(const CaseFile& file, std::span<const CaseView> views, SubmittedCases& submitted,
                      std::vector<ActiveJob>* active, std::string* err);

// The two as the views of a sweep read them (case_view.h).
const StateReader& cluster_states();

}  // namespace sweep
