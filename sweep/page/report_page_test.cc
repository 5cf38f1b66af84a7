#include "sweep/page/report_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace sweep {
namespace {

TEST(PageText, EscapesAndUrls) {
  EXPECT_EQ(html_text("a<b>&\"c\" 'd'"), "a&lt;b&gt;&amp;&quot;c&quot; &#39;d&#39;");
  EXPECT_EQ(url_part("c 1&x%/y:z~.-_"), "c%201%26x%25%2Fy%3Az~.-_");
  // Each component encoded, and "/" between them.
  EXPECT_EQ(url_path("2bc/crash-1.err"), "2bc/crash-1.err");
  EXPECT_EQ(url_path("a b/#1?/50%&\xc3\xa9.log"), "a%20b/%231%3F/50%25%26%C3%A9.log");
#ifdef _WIN32
  EXPECT_EQ(url_path("2bc\\crash-1.err"), "2bc/crash-1.err");
#endif
}

// The most intervals that overlap at one time; one that begins within
// kLaneSlack of another's end does not overlap it.
int most_at_once(const std::vector<Interval>& intervals) {
  int most = 0;
  for (const Interval& at : intervals) {
    int n = 0;
    for (const Interval& other : intervals) n += other.start <= at.start && other.end > at.start + kLaneSlack;
    most = std::max(most, n);
  }
  return most;
}

// Cases of 0.1 s on slots slots, each started up to 0.4 ms after the one
// before on its slot ended, kept to the millisecond as records keep them.
std::vector<Interval> short_cases(int slots, int each) {
  std::vector<Interval> cases;
  for (int s = 0; s < slots; ++s) {
    double at = 1767163200 + 0.0137 * s;
    for (int i = 0; i < each; ++i) {
      const double start = std::round(at * 1000) / 1000, end = std::round((at + 0.1) * 1000) / 1000;
      cases.push_back({start, end});
      at += 0.1 + 0.0001 * (i % 5);
    }
  }
  return cases;
}

// A lane for each case that ran at once, and never two cases on one lane
// at once.
TEST(PageLanes, AsManyAsRanAtOnce) {
  struct Row {
    const char* name;
    std::vector<Interval> intervals;
    int lanes;
  };
  const Row rows[] = {
      {"none", {}, 0},
      {"one after another, each ending as the next begins", {{0, 1}, {1, 2}, {2, 3}}, 1},
      {"a real overlap", {{0, 1}, {0.99, 2}}, 2},
      {"within the slack of the end", {{0, 1}, {1 - kLaneSlack / 2, 2}}, 1},
      {"one long beside short ones", {{0, 10}, {1, 2}, {2, 3}, {5, 6}}, 2},
      {"the same start, out of order", {{5, 6}, {0, 1}, {0, 1}, {0.5, 5.5}}, 3},
      {"a case that never ran long", {{3, 3}, {3, 3}, {3, 4}}, 1},
      {"four slots of short cases", short_cases(4, 30), 4},
      {"twelve slots of short cases", short_cases(12, 10), 12},
  };
  for (const Row& row : rows) {
    const std::vector<int> lanes = interval_lanes(row.intervals);
    ASSERT_EQ(lanes.size(), row.intervals.size()) << row.name;
    const int count = lanes.empty() ? 0 : *std::max_element(lanes.begin(), lanes.end()) + 1;
    EXPECT_EQ(count, row.lanes) << row.name;
    EXPECT_EQ(count, most_at_once(row.intervals)) << row.name;
    for (std::size_t i = 0; i < lanes.size(); ++i)
      for (std::size_t j = i + 1; j < lanes.size(); ++j) {
        const Interval &a = row.intervals[i], &b = row.intervals[j];
        const bool overlap = a.start < b.end - kLaneSlack && b.start < a.end - kLaneSlack;
        EXPECT_FALSE(lanes[i] == lanes[j] && overlap) << row.name << ": " << i << " and " << j;
      }
  }
}

std::vector<PageRow> rows_of(const std::vector<Interval>& intervals) {
  static const Case kCase;  // of no parameters, which the page alone reads of it
  std::vector<PageRow> rows;
  for (const Interval& in : intervals) {
    Record r;
    r.line = int(rows.size()) + 1;
    r.runid = "c" + std::to_string(r.line);
    r.outcome = Outcome::done;
    r.start = in.start;
    r.wall = in.end - in.start;
    r.host = "node1";
    rows.push_back(PageRow{case_view(kCase, r), {}});
  }
  return rows;
}

// The rows a page's bars are drawn on.
std::set<std::string> bar_rows(const std::string& html) {
  std::set<std::string> ys;
  for (std::size_t at = html.find("<rect class=\"mark "); at != std::string::npos;
       at = html.find("<rect class=\"mark ", at + 1)) {
    const std::size_t y = html.find(" y=\"", at) + 4;
    ys.insert(html.substr(y, html.find('"', y) - y));
  }
  return ys;
}

// Short cases: a bar per case on four lanes for four slots, the time they
// took as the elapsed time; a study too large for bars counts twelve
// running on twelve slots, not more.
TEST(PageLanes, ShortCasesOnThePage) {
  PageStudy study;
  study.case_file = "short.txt";
  const std::string four = page_html(study, rows_of(short_cases(4, 3)));
  EXPECT_EQ(bar_rows(four).size(), 4u);
  EXPECT_NE(four.find("<dt>Elapsed<dd>0.341 s<"), std::string::npos) << four.substr(four.find("<dl"), 300);

  const std::vector<PageRow> many = rows_of(short_cases(12, 200));
  ASSERT_GT(many.size(), kTimelineBarsUpTo);
  const std::string twelve = page_html(study, many);
  EXPECT_NE(twelve.find(">12 running<"), std::string::npos);
}

}  // namespace
}  // namespace sweep
