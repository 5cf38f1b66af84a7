// The state of every case of a sweep: its record, and for a submitted case
// that has no record of its submission yet, what Slurm says of its array
// task.
#pragma once

#include <string>
#include <vector>

#include "sweep/case_file.h"
#include "sweep/record.h"

namespace sweep {

struct SweepState {
  std::vector<Record> records;    // each case's, in the order of the file
  std::vector<long long> active;  // jobs that still have tasks queued or running
};

// The records of the file's cases, as current_record.h judges them, with
// the cases of a submission that have no record of it yet shown as pending
// or running (from squeue), not run (their task's halt rule stopped it
// before them, see sweep_stop.h) or lost (their task has ended; Slurm's
// state from scontrol show job while Slurm still knows it). Slurm is asked
// only about such cases. False with squeue's message when it cannot be
// asked.
bool read_sweep_state(const CaseFile& file, SweepState& state, std::string* err);

}  // namespace sweep
