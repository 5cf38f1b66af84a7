// The states of a sweep's cases submitted to Slurm that have no record of
// their submission yet, from what Slurm says of their array tasks: Slurm's
// back end's state reader.
#pragma once

#include <span>
#include <string>

#include "sweep/case_file.h"
#include "sweep/case_view.h"

namespace sweep {

// True when cases of the file were submitted to Slurm (a job of the sweep
// is recorded).
bool has_submitted_jobs(const CaseFile& file);

// Of the file's cases, whose views (in its order, their records as
// current_record.h judges them) are given, those of a submission that have
// no record of it yet: pending or running (from squeue), not run (their
// task's halt rule stopped it before them, see sweep_stop.h), lost (their
// task has ended; Slurm's state from scontrol show job while Slurm still
// knows it), or the record their task wrote since the records were read.
// Slurm is asked only about such cases; submitted.active is then the jobs
// that still have tasks queued or running. False with squeue's message
// when it cannot be asked.
bool read_sweep_state(const CaseFile& file, std::span<const CaseView> views, SubmittedCases& submitted,
                      std::string* err);

// The two as the views of a sweep read them (case_view.h).
const StateReader& slurm_states();

}  // namespace sweep
