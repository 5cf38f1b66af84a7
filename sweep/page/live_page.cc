/*
 * Rewrites a page while a run goes on and once more after it. page_observer hooks update_page to
 * the run's start and ticks, where the pace decides whether a call writes; write_last_page goes
 * past the pace. The LivePage keeps the settings, the pace and the failure flag between calls, so
 * it and the case file must outlive the observer, which refers to both.
 */
#include "sweep/page/live_page.h"

#include "platform/platform.h"

namespace sweep {

namespace {

// Writes the page when its pace allows (always when last), of the views
// that views() gives then; a failure is told once.
void update_page(LivePage& page, const CaseFile& file, bool last, const CurrentViews& views) {
  const double began = platform::monotonic_seconds();
  if (!page.on || (!last && !page_due(page.pace, began))) return;
  PageSettings settings = page.settings;
  if (!last && settings.refresh == 0) settings.refresh = kLiveRefreshSeconds;
  std::string err;
  if (!write_page(file, views(), settings, &err) && !page.failed) {
    page.failed = true;
    show_error(*page.display, err);
  }
  // Counted after a failure too, so a page that cannot be written is tried again at the same pace
  // and not at each tick.
  page_written(page.pace, began, platform::monotonic_seconds());
}

}  // namespace

LivePage live_page(bool on, const PageSettings& settings, ProgressDisplay& display) {
  return LivePage{on, settings, PagePace(), false, &display};
}

RunObserver page_observer(LivePage& page, const CaseFile& file) {
  RunObserver observer;
  if (!page.on) return observer;
  observer.started = [&page, &file](const CurrentViews& views) { update_page(page, file, false, views); };
  observer.tick = [&page, &file](const RunProgress&, const CurrentViews& views) {
    update_page(page, file, false, views);
  };
  return observer;
}

void write_last_page(LivePage& page, const CaseFile& file, const CurrentViews& views) {
  update_page(page, file, true, views);
}

}  // namespace sweep
