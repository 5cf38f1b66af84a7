// What follows a run as its cases end: the progress display (progress.h),
// the page of /report (page/live_page.h), the closing tally
// (closing_tally.h). The run loop on this machine, or a back end's wait for
// the cases it was given, tells each observer of a list in turn.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "sweep/case_view.h"
#include "sweep/record.h"
#include "sweep/run_cases.h"

namespace sweep {

// Every case's view as it stands now, read only when an observer asks.
using CurrentViews = std::function<std::vector<CaseView>()>;

// Each part may be empty: the observer takes no note of it.
struct RunObserver {
  // Before the first case starts.
  std::function<void(const CurrentViews& views)> started;
  // A case has ended after its last attempt: its index in the case file (of
  // the share a task runs), its view, and false for written when its record
  // could not be written.
  std::function<void(std::size_t index, const CaseView& view, bool written)> ended;
  // Now and then while cases run.
  std::function<void(const RunProgress& progress, const CurrentViews& views)> tick;
  // A line for the user between the cases' ends ("Submitted job 81723:
  // ..."), on standard output.
  std::function<void(const std::string& line)> told;
};
using RunObservers = std::vector<RunObserver>;

void tell_started(const RunObservers& observers, const CurrentViews& views);
void tell_ended(const RunObservers& observers, std::size_t index, const CaseView& view, bool written);
void tell_tick(const RunObservers& observers, const RunProgress& progress, const CurrentViews& views);
void tell_line(const RunObservers& observers, const std::string& line);
// True when an observer takes note of the ticks: the loop then wakes for
// them.
bool wants_ticks(const RunObservers& observers);

}  // namespace sweep
