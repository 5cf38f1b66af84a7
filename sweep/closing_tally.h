// What the end of a run tells (summary.h prints it): the tally of the
// cases, the cases not done for the summary's table, and whether every
// record could be written. Made as the cases end for run and a task alike,
// and from the cases' states after submit /wait.
#pragma once

#include <cstddef>
#include <vector>

#include "sweep/record.h"
#include "sweep/run_observer.h"
#include "sweep/summary.h"

namespace sweep {

struct ClosingTally {
  Tally tally;
  ShownCases not_done;
  bool all_written = true;
};

// A case of file has ended, with this view.
void note_end(ClosingTally& closing, const CaseFile& file, const CaseView& view, bool written);

// The tally as an observer of a run: a note of each case's end.
RunObserver closing_observer(ClosingTally& closing, const CaseFile& file);

// The tally of every case's state (views, in the file's order), with the
// cases of plan that are not done.
ClosingTally closing_of(const CaseFile& file, const std::vector<CaseView>& views, const std::vector<std::size_t>& plan);

// True when every case is done and every record was written.
bool all_done(const ClosingTally& closing);

}  // namespace sweep
