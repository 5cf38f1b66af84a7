// The pool: runs a chosen subset of a case file's cases, at most jobs at a
// time, each as korva in its folder, and writes each case's record as it
// ends. The same for a whole sweep on this machine and for a share of one
// run elsewhere.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "sweep/case_file.h"
#include "sweep/record.h"

struct RunSettings {
  std::string korva;      // the korva program
  std::string sweep_dir;  // absolute
  unsigned jobs = 1;
  double timeout = 0;  // seconds a case may run; 0 for no limit
  double grace = 30;   // seconds an interrupted case has to stop before it is killed
  long long job = 0;   // the Slurm job the cases run in, for their records; 0 for none
};

struct RunProgress {
  std::size_t total = 0;
  std::size_t finished = 0;
  std::size_t running = 0;
  std::size_t counts[kOutcomeCount] = {};
  double started = 0;  // monotonic seconds
};

// Called as each case ends (its record written, or not when written is
// false), and now and then while cases run.
using CaseEnded = std::function<void(const Case&, const Record&, bool written, const RunProgress&)>;
using RunTick = std::function<void(const RunProgress&)>;

// Runs file.cases[i] for each i of subset. Returns the interrupt that
// stopped the sweep (SIGINT or SIGTERM; no case starts after it), or 0: one
// that ksweep received, or one that ended a case's korva without ksweep
// passing it on.
// platform::take_interrupts must have been called.
int run_cases(const CaseFile& file, const std::vector<std::size_t>& subset, const RunSettings& settings,
              const CaseEnded& on_end, const RunTick& on_tick);
