// The page of a sweep written from the views of its cases: each view made
// a row of the page and of its CSV as it comes, the page and the CSV
// written aside and renamed into place, and how often a run rewrites them
// while its cases end.
#pragma once

#include <string>
#include <vector>

#include "sweep/case_file.h"
#include "sweep/case_view.h"
#include "sweep/page/report_page.h"

namespace sweep {

struct PageSettings {
  std::string path;  // the page; "" for <casefile>.sweep/report.html
  int refresh = 0;   // seconds between reloads in the browser; 0 for none
};

// The page's path: settings.path, or report.html in the sweep folder.
std::string page_path(const CaseFile& file, const PageSettings& settings);

// Writes the page of the views that for_each_case gives with settings
// (their values read here) and, beside it, the CSV of its table (the
// page's name with .csv for its extension), a block of views at a time:
// the page keeps little of a case it does not list. The tally of the
// views in tally. False with the message in err.
bool write_page(const CaseFile& file, const ViewSettings& reading, const PageSettings& settings, Tally& tally,
                std::string* err);
// The same of the views held (every case's, in the order of the file).
bool write_page(const CaseFile& file, std::vector<CaseView> views, const PageSettings& settings, std::string* err);

// A run rewrites its page as cases end, but no sooner than kPageMinSeconds
// after the last writing began, nor than ten times as long as that writing
// took after it ended: the page then costs at most a tenth of one
// processor, however large the study.
constexpr double kPageMinSeconds = 2;
struct PagePace {
  double next = 0;  // monotonic seconds before which no writing starts
};
bool page_due(const PagePace& pace, double now);
void page_written(PagePace& pace, double began, double ended);

}  // namespace sweep
