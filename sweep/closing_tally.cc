#include "sweep/closing_tally.h"

namespace sweep {

void note_end(ClosingTally& closing, std::size_t index, const Record& record, bool written) {
  count(closing.tally, record.outcome, record.queue);
  if (record.outcome != Outcome::done) add_shown(closing.not_done, index, record);
  closing.all_written = closing.all_written && written;
}

RunObserver closing_observer(ClosingTally& closing) {
  RunObserver observer;
  observer.ended = [&closing](std::size_t index, const Record& record, bool written) {
    note_end(closing, index, record, written);
  };
  return observer;
}

ClosingTally closing_of(const std::vector<Record>& records, const std::vector<std::size_t>& plan) {
  ClosingTally closing;
  closing.tally = tally_of(records);
  for (const std::size_t i : plan)
    if (records[i].outcome != Outcome::done) add_shown(closing.not_done, i, records[i]);
  return closing;
}

bool all_done(const ClosingTally& closing) { return closing.all_written && all_done(closing.tally); }

}  // namespace sweep
