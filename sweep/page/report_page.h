// The page of a sweep: one self-contained HTML file (its styles, inline SVG
// pictures and a small script that sorts and pages its table inside) drawn
// from plain rows, one per case, taken one at a time.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "sweep/analysis/sensitivity.h"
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
// The table of all cases shows this many of its rows at a time: a browser
// lays out ten thousand rows of a table for seconds, and the rest of the
// page with them.
constexpr std::size_t kTablePageRows = 500;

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

// What the page draws of every case, packed: its pictures need no more,
// and a million cases take some 24 MB.
struct PageCase {
  double start = 0;  // 0 when it never started
  double wall = 0;
  std::uint8_t state = 0;  // shown (outcome.h)
};

// The page drawn as its rows come, in the order of the file: every case
// packed for the pictures, and whole only the rows that the page lists (the
// bars of a small timeline, the cases not done that it lists, the rows of
// its table), so that a large study is never held whole.
struct PageDraft {
  CaseAt case_at;  // case i of the file: its parameters
  std::size_t value_count = 0;
  Tally tally;
  std::vector<PageCase> cases;
  std::vector<double> values;  // value_count a case: NaN for none, or not a number
  std::map<std::string, std::size_t> hosts;  // the started cases of each
  std::size_t started = 0;
  std::vector<PageRow> bars;      // each started case's while there are few enough for a bar each
  std::vector<PageRow> not_done;  // the first kNotDoneRowsUpTo
  // The table's rows, kTableRowsUpTo at most: those not done first, then
  // the longest, then the first in the file; each in a slot, and the worst
  // kept at the front of the heap.
  struct Kept {
    bool done = false;
    double wall = 0;
    std::size_t at = 0;  // in the file
    std::size_t slot = 0;
  };
  std::vector<Kept> kept;
  std::vector<PageRow> slots;
  bool any_attempts = false;
  bool any_why = false;
  StudyTable sampled;  // of a study with a design line
  std::string sampled_error;  // why its design line cannot be read
};

// A draft of count cases, case_at giving each case of the file.
PageDraft page_draft(const PageStudy& study, std::size_t count, CaseAt case_at);
// Adds the next case's row, its values read.
void add_page_row(PageDraft& draft, PageRow row);
std::string page_html(const PageStudy& study, const PageDraft& draft);
// The page of every row at once.
std::string page_html(const PageStudy& study, const std::vector<PageRow>& rows);

}  // namespace sweep
