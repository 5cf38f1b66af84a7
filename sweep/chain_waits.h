// The waiting of chained cases in a run (run_cases.h): a case taken waits
// for its start case to end and runs once that one is done, or (/nearest)
// from the nearest done case of its chain, else it is not run, and so on
// down its chain; a case that fails from a done start is halved (/halve):
// a case added halfway runs first, the failed case waiting for it to run
// again from it. The loop asks and tells; this decides and keeps no file
// (the values and cases it chooses are chain_steps.h's).
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "sweep/case_file.h"
#include "sweep/outcome.h"
#include "sweep/record.h"

namespace sweep {

// A failed case that waits for the case added to halve its step.
struct Parked {
  std::size_t index = 0;
  Record record;  // of its last attempt
};

struct ChainWaits {
  // Where each case of the file stands in this run (private to
  // chain_waits.cc).
  std::vector<unsigned char> standing;
  // The cases taken that wait for a case to end, by its index.
  std::unordered_map<std::size_t, std::vector<std::size_t>> held;
  // The cases that may start now: their start case is done, or they were
  // added.
  std::deque<std::size_t> ready;
  // The case each one starts from when not its start case of the file.
  std::unordered_map<std::size_t, std::size_t> started_from;
  // Of each added case, the case whose step it halves.
  std::unordered_map<std::size_t, std::size_t> step_of;
  // The failed case that waits for each added case.
  std::unordered_map<std::size_t, Parked> parked;
  // The halvings of each step, by the case whose step it is.
  std::unordered_map<std::size_t, int> halvings;
  // The cases that halved steps added, of this run and earlier ones, by the
  // folder and runid of their step.
  std::unordered_map<std::string, std::vector<std::size_t>> added_for;
};

// The waits of a run of the plan's cases of file (whether they are taken
// in the plan's order or otherwise), the others being done before.
ChainWaits chain_waits(const CaseFile& file, const std::vector<std::size_t>& plan);

// Tells a case of the waits that ended with an outcome that is not done,
// the why of its not running in record.
using NotRun = std::function<void(std::size_t index, Record& record)>;

// The case index is taken: true when it may start now. Else it waits for
// the case it starts from, or it is told of to not_run (with any case that
// waits for it) when that one has ended not done.
bool take_case(ChainWaits& waits, const CaseFile& file, std::size_t index, const NotRun& not_run);

// The case index ended so: the cases that wait for it become ready, or are
// not run, and so on down their chains.
void case_ended(ChainWaits& waits, const CaseFile& file, std::size_t index, Outcome outcome, const NotRun& not_run);

// Writes an added case (its input and its line) and appends it to the
// file's cases, giving its index there; false when it cannot be written.
using AddCase = std::function<bool(AddedCase& added, std::size_t& at)>;

// The case index failed so (record, of its last attempt): when its start
// is done and its step has halvings left, a case halfway is added and made
// ready, and index parks until it ends. False when none is added.
bool halve_step(ChainWaits& waits, const CaseFile& file, std::size_t index, const Record& record, const AddCase& add);

// The case that waits for added, which has ended, taken out of its wait
// into parked; false when none does.
bool unpark(ChainWaits& waits, std::size_t added, Parked& parked);

// The case index starts from when not its start case of the file, or
// kNoStart.
std::size_t chosen_start(const ChainWaits& waits, std::size_t index);

}  // namespace sweep
