/*
 * Passes each event of a run to the observers in list order, on the caller's thread, so a slow
 * observer holds up the caller. An observer whose function for the event is empty is passed over,
 * since calling an empty std::function throws.
 */
#include "sweep/run_observer.h"

namespace sweep {

void tell_started(const RunObservers& observers, const CurrentViews& views) {
  for (const RunObserver& o : observers)
    if (o.started) o.started(views);
}

void tell_ended(const RunObservers& observers, std::size_t index, const CaseView& view, bool written) {
  for (const RunObserver& o : observers)
    if (o.ended) o.ended(index, view, written);
}

void tell_tick(const RunObservers& observers, const RunProgress& progress, const CurrentViews& views) {
  for (const RunObserver& o : observers)
    if (o.tick) o.tick(progress, views);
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
