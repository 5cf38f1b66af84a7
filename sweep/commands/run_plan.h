// Running a plan's cases on this machine with the progress display and the
// page of /report, as run and a task do.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "sweep/case_file.h"
#include "sweep/page/report_file.h"
#include "sweep/progress.h"
#include "sweep/run_cases.h"
#include "sweep/summary.h"

namespace sweep {

// The page of /report, rewritten as cases end. While they run it reloads
// itself every kLiveRefreshSeconds unless /refresh says otherwise; the last
// one reloads only with /refresh.
constexpr int kLiveRefreshSeconds = 10;
struct LivePage {
  bool on = false;
  PageSettings settings;
  PagePace pace;
  bool failed = false;
};

inline LivePage live_page(bool on, const PageSettings& settings) { return LivePage{on, settings, PagePace(), false}; }

// Writes the page when its pace allows (always when last), of the records
// that records() gives then; a failure is told once.
template <typename Records>
void update_page(LivePage& page, ProgressDisplay& display, const CaseFile& file, bool last, Records records) {
  const double began = platform::monotonic_seconds();
  if (!page.on || (!last && !page_due(page.pace, began))) return;
  PageSettings settings = page.settings;
  if (!last && settings.refresh == 0) settings.refresh = kLiveRefreshSeconds;
  std::string err;
  if (!write_page(file, records(), settings, &err) && !page.failed) {
    page.failed = true;
    clear_progress(display);
    std::fprintf(stderr, "%s\n", err.c_str());
  }
  page_written(page.pace, began, platform::monotonic_seconds());
}

// Runs the plan's cases with the display of run or of a task, and the
// page when it is on; returns the interrupt that stopped it (or 0) and why
// the halt rule did. Each case's end is counted in tally and the ones not
// done kept in not_done; all_written false when a record could not be
// written.
RunEnd run_plan(const CaseFile& file, const std::vector<std::size_t>& plan, const std::string& korva,
                const RunSettings& settings, bool lines_only, Tally& tally, ShownCases& not_done,
                bool& all_written, LivePage& page);

}  // namespace sweep
