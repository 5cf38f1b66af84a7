#include "sweep/run_observer.h"

namespace sweep {

void tell_started(const RunObservers& observers, const CurrentRecords& records) {
  for (const RunObserver& o : observers)
    if (o.started) o.started(records);
}

void tell_ended(const RunObservers& observers, std::size_t index, const Record& record, bool written) {
  for (const RunObserver& o : observers)
    if (o.ended) o.ended(index, record, written);
}

void tell_tick(const RunObservers& observers, const RunProgress& progress, const CurrentRecords& records) {
  for (const RunObserver& o : observers)
    if (o.tick) o.tick(progress, records);
}

void tell_line(const RunObservers& observers, const std::string& line) {
  for (const RunObserver& o : observers)
    if (o.told) o.told(line);
}

bool wants_ticks(const RunObservers& observers) {
  for (const RunObserver& o : observers)
    if (o.tick) return true;
  return false;
}

}  // namespace sweep
