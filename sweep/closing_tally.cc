/*
 * Gathers a closing tally either case by case, through an observer that calls note_end, or in one
 * pass over finished views.
 */
#include "sweep/closing_tally.h"

namespace sweep {

void note_end(ClosingTally& closing, const CaseFile& file, const CaseView& view, bool written) {
  count(closing.tally, view.record.outcome, view.queue);
  if (view.record.outcome != Outcome::done) add_shown(closing.not_done, file, view);
  // One failed write keeps this false for good, whatever later cases report.
  closing.all_written = closing.all_written && written;
}

RunObserver closing_observer(ClosingTally& closing, const CaseFile& file) {
  RunObserver observer;
  // Captured by reference: closing and file must outlive the observer.
  observer.ended = [&closing, &file](std::size_t, const CaseView& view, bool written) {
    note_end(closing, file, view, written);
  };
  return observer;
}

ClosingTally closing_of(const CaseFile& file, const std::vector<CaseView>& views, const std::vector<std::size_t>& plan) {
  ClosingTally closing;
  closing.tally = tally_of(views);
  for (const std::size_t i : plan)
    if (views[i].record.outcome != Outcome::done) add_shown(closing.not_done, file, views[i]);
  // No write is noted on this path, so all_written stays true and all_done rests on the tally
  // alone.
  return closing;
}

bool all_done(const ClosingTally& closing) { return closing.all_written && all_done(closing.tally); }

}  // namespace sweep
