// The states of a sweep's cases submitted to Slurm that have no record of
// their submission yet, from what Slurm says of their array tasks: Slurm's
// back end's state reader.
#pragma once

#include <string>
#include <vector>

#include "sweep/case_file.h"
#include "sweep/record.h"

namespace sweep {

// Merges into records (every case's, as current_record.h judges them, in
// the order of the file) the cases of a submission that have no record of
// it yet: pending or running (from squeue), not run (their task's halt rule
// stopped it before them, see sweep_stop.h) or lost (their task has ended;
// Slurm's state from scontrol show job while Slurm still knows it). Slurm is
// asked only about such cases; active is then the jobs that still have
// tasks queued or running. False with squeue's message when it cannot be
// asked.
bool merge_case_states(const CaseFile& file, std::vector<Record>& records, std::vector<long long>& active,
                       std::string* err);

}  // namespace sweep
