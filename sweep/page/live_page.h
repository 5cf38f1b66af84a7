// The page of /report as an observer of a run: rewritten as its cases end,
// as often as its pace allows (report_file.h), and written once more when
// the run is over. While cases run the page reloads itself every
// kLiveRefreshSeconds unless /refresh says otherwise; the last one reloads
// only with /refresh.
#pragma once

#include "sweep/case_file.h"
#include "sweep/page/report_file.h"
#include "sweep/progress.h"
#include "sweep/run_observer.h"

namespace sweep {

constexpr int kLiveRefreshSeconds = 10;

struct LivePage {
  bool on = false;
  PageSettings settings;
  PagePace pace;
  bool failed = false;  // a writing failed: told once, and the command ends not all done
  // Where a failure is told, the progress line taken off the screen first.
  ProgressDisplay* display = nullptr;
};

LivePage live_page(bool on, const PageSettings& settings, ProgressDisplay& display);

// Writes the page as the run starts and then as its pace allows.
RunObserver page_observer(LivePage& page, const CaseFile& file);

// The last writing, once the run is over, of the views that views() gives.
void write_last_page(LivePage& page, const CaseFile& file, const CurrentViews& views);

}  // namespace sweep
