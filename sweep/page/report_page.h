// The page of a sweep: one self-contained HTML file (its styles, inline SVG
// pictures and a small sorting script inside) drawn from plain rows, one per
// case, and the CSV of the same rows that the page links to.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "sweep/answer_table.h"
#include "sweep/case_view.h"
#include "sweep/outcome.h"

namespace sweep {

using NamedValues = std::vector<std::pair<std::string, std::string>>;

// What the page shows of one case: its view, with its values, and the
// links to its run's own files.
struct PageRow {
  CaseView view;
  NamedValues files;  // label, URL from the page: the run's own files (log, report, status, input)
};

struct PageStudy {
  std::string case_file;  // as given
  long long written = 0;  // seconds since 1970
  int refresh = 0;        // seconds between reloads; 0 for none
  std::string out_link;   // relative URL of the sweep folder from the page's, "" or ending in "/"
  std::string csv_link;   // relative URL of the CSV of the table
  TableColumns columns;   // the names of the parameters and the values
  std::string design;     // the case file's design line of a sampled study; "" for none
};

// Studies of more cases draw the number running over time instead of a bar
// per case, and longer lists are cut short on the page (never in the CSV).
constexpr std::size_t kTimelineBarsUpTo = 2000;
constexpr std::size_t kNotDoneRowsUpTo = 1000;
constexpr std::size_t kTableRowsUpTo = 10000;
constexpr std::size_t kPointsUpTo = 2000;

// Text with &, <, >, " and ' as character references, for text and quoted
// attribute values alike.
std::string html_text(const std::string& text);
// "o-no-status": the class of a shown state's colour (outcome.h).
std::string outcome_class(int state);
// A file or folder name as a part of a URL path: all but letters, digits,
// "-", "_", "." and "~" percent-encoded.
std::string url_part(const std::string& name);
// A relative path as a URL path: each component by url_part, and "/"
// between them whichever separator the path has.
std::string url_path(const std::string& path);

// The time a case ran, in seconds.
struct Interval {
  double start = 0;
  double end = 0;
};
// The timeline's lane of each interval, from 0: each on the first lane free
// when it begins, so that there are as many lanes as intervals overlap at
// most. An interval that begins as another ends does not overlap it, nor
// one that begins less than kLaneSlack before: starts and walls are kept to
// the millisecond.
constexpr double kLaneSlack = 0.001;
std::vector<int> interval_lanes(const std::vector<Interval>& intervals);

std::string page_html(const PageStudy& study, const std::vector<PageRow>& rows);

}  // namespace sweep
