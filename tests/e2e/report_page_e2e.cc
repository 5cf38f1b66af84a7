// The page of a sweep, ksweep report. These tests write the pages, and
// what a browser must render of each, into the build's pages folder; the
// test page_in_chromium (tests/page/check_pages.sh) then opens them in
// headless Chromium. What needs no browser (the command, the links, the
// rewriting during a run) is checked here.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "sweep/page/report_page.h"
#include "tests/harness/site.h"
#include "tests/harness/sweep_study.h"

namespace {

using harness::join;
using sweep::NamedValues;
using sweep::Outcome;
using sweep::PageRow;
using sweep::PageStudy;
using sweep::kOutcomeCount;
using sweep::kQueueStateCount;
using sweep::kShownStates;
using sweep::QueueState;
using sweep::shown_state;
using sweep::shown_state_name;
using sweep::page_html;
using sweep_study::Row;

std::string pages_dir() {
  const std::string dir = join(harness::binary_dir(), "pages");
  harness::make_dir(dir);
  return dir;
}

// Text as the browser gives it back in its document: &, < and > escaped.
std::string dom_text(const std::string& text) {
  std::string dom;
  for (const char c : text) dom += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
  return dom;
}

// The lines of a page's .expect file (see check_pages.sh).
struct Expect {
  std::string text;
  explicit Expect(const std::string& page) : text("page " + page + "\n") {}
  void has(const std::string& t) { text += "has " + t + "\n"; }
  void lacks(const std::string& t) { text += "lacks " + t + "\n"; }
  void count(std::size_t n, const std::string& t) { text += "count " + std::to_string(n) + " " + t + "\n"; }
  void order(const std::string& first, const std::string& later) { text += "order " + first + "\t" + later + "\n"; }
  void shot(const std::string& png) { text += "shot " + png + "\n"; }
  void link(const std::string& href, const std::string& shows) { text += "link " + href + "\t" + shows + "\n"; }
  void shown(std::size_t n, const std::string& selector) {
    text += "shown " + std::to_string(n) + " " + selector + "\n";
  }
  void write(const std::string& name) const { harness::write_file(join(pages_dir(), name + ".expect"), text); }
};

// A row of the table of cases not done, as the browser holds it.
std::string not_done_row(int line, const std::string& folder, const std::string& runid, const std::string& outcome) {
  std::string slug = outcome.substr(0, outcome.find(" ("));
  for (char& c : slug) c = c == ' ' ? '-' : c;
  return "<tr class=\"nd\"><td class=\"num\">" + std::to_string(line) + "</td><td>" + dom_text(folder) + "</td><td>" +
         dom_text(runid) + "</td><td class=\"o-" + slug + "\">" + dom_text(outcome) + "</td>";
}

std::string count_item(std::size_t n, const std::string& outcome) {
  std::string slug = outcome;
  for (char& c : slug) c = c == ' ' ? '-' : c;
  return "<li class=\"o-" + slug + "\"><b>" + std::to_string(n) + "</b> " + outcome + "</li>";
}

// A link of the page to a file: its label, its target as written and the
// file's path from the page's folder (percent-decoded, native separators).
struct FileLink {
  std::string label;
  std::string href;
  std::string path;
};

std::vector<FileLink> file_links(const std::string& html) {
  std::vector<FileLink> links;
  for (std::size_t at = html.find("<a href=\""); at != std::string::npos; at = html.find("<a href=\"", at + 1)) {
    const std::size_t from = at + 9, end = html.find('"', from), label = html.find('>', end) + 1;
    FileLink link{html.substr(label, html.find('<', label) - label), html.substr(from, end - from), ""};
    for (std::size_t i = 0; i < link.href.size(); ++i) {
      if (link.href[i] == '%' && i + 2 < link.href.size()) {
        link.path += char(std::stoi(link.href.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        link.path += link.href[i] == '/' ? platform::kNativeSeparator : link.href[i];
      }
    }
    links.push_back(link);
  }
  return links;
}

// What a browser shows of a text file for certain, whatever it takes its
// encoding for: the plain ASCII start of its first line.
std::string shown_start(const std::string& text) {
  std::size_t n = 0;
  while (n < text.size() && n < 40 && text[n] >= ' ' && text[n] < 127) ++n;
  return dom_text(text.substr(0, n));
}

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The lanes of the page's timeline: the rows its bars are drawn on.
std::size_t timeline_lanes(const std::string& html) {
  std::vector<std::string> rows;
  for (std::size_t at = html.find("<rect class=\"mark "); at != std::string::npos;
       at = html.find("<rect class=\"mark ", at + 1)) {
    const std::size_t y = html.find(" y=\"", at) + 4;
    const std::string row = html.substr(y, html.find('"', y) - y);
    if (std::find(rows.begin(), rows.end(), row) == rows.end()) rows.push_back(row);
  }
  return rows.size();
}

using ReportPage = sweep_study::SweepSite;

// Names a command interpreter or a page would act on. Windows keeps <, >
// and " out of file names, so only posix has them in a runid.
#ifdef _WIN32
const std::string kOddRunid = "r&'x' %y%";
#else
const std::string kOddRunid = "r<i>&'y'";
#endif
const std::string kOddFolder = "odd & 'dir'";
// Names a URL must encode: a blank, "#", "%" and "&", and on posix "?" and
// letters beyond ASCII (the Windows build's file names are of its ANSI code
// page).
#ifdef _WIN32
const std::string kLinkFolder = "links # 5% & more";
const std::string kLinkRunid = "r #1 50% & x";
#else
const std::string kLinkFolder = "links # 5% & m\xc3\xaame?";
const std::string kLinkRunid = "r #1 50% & \xc3\xa9t\xc3\xa9?";
#endif

// A study that ran with each outcome the stand-in can give, on both builds:
// the page shows the counts, the cases not done, one mark per case on the
// timeline on no more lanes than ran at once, the odd names as text, and
// links that open korva's output and the run's own files in the browser.
TEST_F(ReportPage, StudyWithEachOutcome) {
  inputs(".", {{"failed", {"sleep 300", "cod KORCOD=8\\n"}},
               {"nostatus", {"cod KORCOD=5\\n"}},
               {"noresult", {"remove noresult.cod"}},
               {"crash", {"sleep 200", "crash"}},
               {"slow", {"sleep 60000"}},
               {"busy", {harness::kFinished}},
               {"retried", {"count retried.n", "upto 1 crash", harness::kFinished}}});
  put("busy.lck", sweep_study::live_lock_line());
  std::string text =
      "korva failed\nkorva nostatus\nkorva noresult\nkorva crash\nkorva missing\nkorva slow\nkorva busy\nkorva retried\n";
  for (int i = 0; i < 16; ++i) {
    const std::string runid = "d" + std::to_string(i);
    inputs(".", {{runid, {"sleep " + std::to_string(600 + 250 * (i % 5)), harness::kFinished}}});
    text += "korva " + runid + "\n";
  }
  inputs(kOddFolder, {{kOddRunid, {harness::kFinished}}});
  text += "cd \"" + kOddFolder + "\"\nkorva \"" + kOddRunid + "\"\n";
  // A case that fails with a log, a report and a status, its names odd.
  inputs(kLinkFolder, {{kLinkRunid, {"rep report of the odd run\\n", "cod KORCOD=8\\n"}}});
  text += "cd \"" + join("..", kLinkFolder) + "\"\nkorva \"" + kLinkRunid + "\" /batch\n";
  put("study.txt", text);
  const int total = 8 + 16 + 1 + 1;
  ksweep({"run", "study.txt", "/jobs=4", "/timeout=5", "/retries=1", "/retry-wait=0", "/retry-on=failed"});

  // The default page, and one elsewhere that reloads itself.
  const harness::ProcessResult plain = ksweep({"report", "study.txt"});
  EXPECT_EQ(plain.status, 1) << plain.err;
  // The page's path, to open in a browser.
  EXPECT_EQ(plain.out, harness::text_mode(in_run(join("study.txt.sweep", "report.html")) + "\n"));
  EXPECT_EQ(plain.err, "");
  EXPECT_TRUE(has(join("study.txt.sweep", "report.html")));
  EXPECT_TRUE(has(join("study.txt.sweep", "report.csv")));
  const std::string page = join(pages_dir(), "study.html");
  const harness::ProcessResult r = ksweep({"report", "study.txt", "/out=" + page, "/refresh=30"});
  EXPECT_EQ(r.status, 1) << r.err;
  const std::string html = harness::read_file(page);

  // Every link reaches a file: the CSV beside the page, the out and err of
  // each case not done that kept them (an empty one is not kept) in the
  // sweep folder, and the files of its run that are there in its folder.
  const std::vector<FileLink> links = file_links(html);
  std::size_t kept = 0, not_done = 0;
  for (const auto& [name, row] : sweep_study::tsv_rows(ksweep({"status", "study.txt", "/tsv"}).out)) {
    if (row.at("outcome") == "done") continue;
    kept += !row.at("out").empty() + !row.at("err").empty();
    ++not_done;
  }
  EXPECT_GE(kept, 7u);  // korva's own output at least
  std::map<std::string, std::size_t> labels;
  for (const FileLink& link : links) {
    ++labels[link.label];
    EXPECT_TRUE(harness::exists(join(pages_dir(), link.path))) << link.href;
  }
  EXPECT_EQ(labels["study.csv"], 1u);
  EXPECT_EQ(labels["out"] + labels["err"], kept) << html;
  // The run files of the odd case, each where it is; the input of every
  // case not done but the one whose input is missing.
  const std::string odd_run = join(kLinkFolder, kLinkRunid);
  for (const auto& run_file : std::vector<std::pair<std::string, std::string>>{
           {"log", ".log"}, {"rep", ".rep"}, {"sta", ".sta"}, {"input", ".inp"}}) {
    const std::string& label = run_file.first;
    const std::string path = odd_run + run_file.second;
    const auto at = std::find_if(links.begin(), links.end(),
                                 [&](const FileLink& l) { return l.label == label && ends_with(l.path, path); });
    EXPECT_NE(at, links.end()) << label << "\n" << html;
  }
  EXPECT_EQ(labels["input"], not_done - 1);
  // One lane for each of the four slots at most, however short the cases.
  EXPECT_LE(timeline_lanes(html), 4u) << html;
  const std::vector<std::string> csv = harness::lines_of(harness::read_file(join(pages_dir(), "study.csv")));
  ASSERT_EQ(csv.size(), std::size_t(total) + 1);
  EXPECT_EQ(csv[0], "line,folder,runid,outcome,attempts,code,runtype,wall,host");
  // The case that crashed once and then finished, with its two attempts.
  const auto retried =
      std::find_if(csv.begin(), csv.end(), [](const std::string& l) { return l.find(",retried,") != std::string::npos; });
  ASSERT_NE(retried, csv.end());
  EXPECT_NE(retried->find(",retried,done,2,"), std::string::npos) << *retried;

  Expect expect("study.html");
  expect.has("<meta http-equiv=\"refresh\" content=\"30\">");
  std::map<std::string, std::size_t> counts;
  const std::map<std::string, Row> rows = sweep_study::tsv_rows(ksweep({"status", "study.txt", "/tsv"}).out);
  ASSERT_EQ(rows.size(), std::size_t(total));
  for (const auto& [name, row] : rows) {
    ++counts[row.at("outcome")];
    // Started to the millisecond.
    const std::string start = row.at("start");
    EXPECT_TRUE(start.size() > 4 && start[start.size() - 4] == '.') << name << ": " << start;
    if (row.at("outcome") != "done")
      expect.has(not_done_row(std::stoi(row.at("line")), row.at("folder"), row.at("runid"), row.at("outcome")));
  }
  const std::map<std::string, std::size_t> expected{{"done", 18},     {"failed", 3},  {"no status", 1},
                                                    {"no result", 1}, {"refused", 1}, {"timed out", 1},
                                                    {"busy", 1}};
  EXPECT_EQ(counts, expected);
  for (const auto& [outcome, n] : counts) expect.has(count_item(n, outcome));
  expect.count(std::size_t(total) - 18, "<tr class=\"nd\">");
  expect.count(std::size_t(total), "<rect class=\"mark ");
  expect.has("<td>" + dom_text(kOddRunid) + "</td>");
  expect.has("<td>" + dom_text(kOddFolder) + "</td>");
  expect.lacks("<i>");
  expect.has("<table id=\"all\" class=\"sortable\">");
  // Each link but the CSV's (which a browser offers to save) followed in the
  // browser: it opens its file.
  for (const FileLink& link : links)
    if (link.label != "study.csv") expect.link(link.href, shown_start(harness::read_file(join(pages_dir(), link.path))));
  expect.count(links.size(), "<a href=");
  expect.shot("report-sample.png");
  expect.write("study");
}

TEST_F(ReportPage, CommandLine) {
  inputs(".", {{"a", {harness::kFinished}}});
  put("one.txt", "korva a\n");
  EXPECT_EQ(ksweep({"report", "one.txt"}).status, 1);  // not run yet
  ASSERT_EQ(ksweep({"run", "one.txt"}).status, 0);
  const harness::ProcessResult done = ksweep({"report", "one.txt", "/out=page.htm"});
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(done.out, harness::text_mode(in_run("page.htm") + "\n"));
  EXPECT_TRUE(has("page.htm"));
  EXPECT_TRUE(has("page.csv"));
  EXPECT_EQ(harness::read_file(in_run("page.htm")).find("http-equiv"), std::string::npos);
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"report", "one.txt", "/refresh=0"},
           {"report", "one.txt", "/refresh=x"},
           {"report", "one.txt", "/out="},
           {"report", "one.txt", "/report"},
           {"status", "one.txt", "/out=x.html"},
           {"run", "one.txt", "/out=x.html"},
           {"report"},
           {"report", "none.txt"},
           {"report", "one.txt", "/out=" + join("no such folder", "page.html")}}) {
    const harness::ProcessResult r = ksweep(args);
    EXPECT_EQ(r.status, 1) << args.back();
    EXPECT_EQ(harness::lines_of(r.err).size(), 1u) << args.back() << ": " << r.err;
  }
}

// run /report: the page is there while the cases run, rewritten as they
// end and reloading itself; the last one, after the run, reloads no more.
TEST_F(ReportPage, RunRewritesThePageAsCasesEnd) {
  std::string text;
  for (int i = 0; i < 4; ++i) {
    inputs(".", {{"q" + std::to_string(i), {harness::kFinished}}});
    text += "korva q" + std::to_string(i) + "\n";
  }
  inputs(".", {{"slow", {"await go", harness::kFinished}}});
  text += "korva slow\n";
  put("study.txt", text);
  const std::string page = in_run(join("study.txt.sweep", "report.html"));
  sweep_study::Background sweep;
  ASSERT_TRUE(sweep.start(site.run, {"run", "study.txt", "/jobs=5", "/report"}));
  bool seen = false;
  for (int waited = 0; waited < 600 && !seen; ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    seen = harness::read_file(page).find(count_item(4, "done")) != std::string::npos;
  }
  EXPECT_TRUE(seen) << harness::read_file(page);
  const std::string live = harness::read_file(page);
  EXPECT_NE(live.find("<meta http-equiv=\"refresh\" content=\"10\">"), std::string::npos);
  EXPECT_NE(live.find(count_item(1, "not run")), std::string::npos);
  EXPECT_NE(live.find("<td class=\"why\">not run yet"), std::string::npos) << live;
  put("go", "");
  ASSERT_TRUE(sweep.wait(60));
  EXPECT_EQ(sweep.end.exit_status, 0) << read("ksweep.err");
  const std::string last = harness::read_file(page);
  EXPECT_NE(last.find(count_item(5, "done")), std::string::npos) << last;
  EXPECT_EQ(last.find("http-equiv"), std::string::npos);
}

// Rows as the records will have them with retries, reasons and parameters,
// every outcome and hostile text: drawn by the page as the browser shows
// them, on both builds.
// Each row's case, with its parameters, is kept in cases.
PageRow row_of(std::deque<sweep::Case>& cases, int line, Outcome outcome, const std::string& runid, long long start,
               double wall, const sweep::Parameters& params) {
  sweep::Case& c = cases.emplace_back();
  c.line = line;
  c.runid = runid;
  c.params = parameters_text(params);
  sweep::Record r;
  r.folder = "f";
  r.runid = runid;
  r.line = line;
  r.outcome = outcome;
  r.start = double(start);
  r.wall = wall;
  r.host = line % 2 ? "node<1>" : "node2";
  r.out = runid + ".out";
  r.err = runid + ".err";
  PageRow row;
  row.view = sweep::case_view(c, r);
  return row;
}

const std::string kHostileWhy = "korva: cannot start <script>alert(1)</script> & \"x\" 'y'";

TEST(ReportPageRows, LaterFieldsAndEveryOutcome) {
  std::deque<sweep::Case> cases;
  std::vector<PageRow> rows;
  const long long t0 = 1800000000;
  int line = 0;
  for (const int t : {300, 325, 350, 375, 400}) {
    for (const int p : {1, 2, 5}) {
      ++line;
      PageRow r = row_of(cases, line, Outcome::done, "t" + std::to_string(t) + "_p" + std::to_string(p), t0 + line,
                         10 + line, {{"T", std::to_string(t)}, {"P", std::to_string(p)}});
      r.view.values = {std::to_string(t * p)};
      r.view.record.attempts.resize(std::size_t(1 + line % 2));
      rows.push_back(r);
    }
  }
  // A row in every other state a case is shown in.
  for (int o = 0; o < kShownStates; ++o) {
    if (o == shown_state(Outcome::done)) continue;
    Outcome outcome = Outcome::not_run;
    QueueState queue = QueueState::none;
    for (int i = 0; i < kOutcomeCount; ++i)
      if (shown_state(Outcome(i)) == o) outcome = Outcome(i);
    for (int q = 1; q < kQueueStateCount; ++q)
      if (shown_state(Outcome::not_run, QueueState(q)) == o) queue = QueueState(q);
    const bool ran = (outcome != Outcome::not_run && outcome != Outcome::changed) || queue == QueueState::lost;
    ++line;
    PageRow r = row_of(cases, line, outcome, std::string("x<b>") + shown_state_name(o), ran ? t0 + line : 0, 3,
                       {{"T", "450"}, {"P", "9"}});
    r.view.queue = queue;
    r.view.record.why = kHostileWhy;
    r.view.record.attempts.resize(3);
    if (queue == QueueState::lost) r.view.scheduler = "TIMEOUT";
    rows.push_back(r);
  }
  rows.back().view.record.wall = 500;  // the longest case comes last in the file
  const std::string longest = rows.back().view.record.runid;
  PageStudy study;
  study.columns = {{"T", "P"}, {"duty"}};
  study.case_file = "grid & <study>.txt";
  study.written = t0 + 600;
  study.csv_link = "fields.csv";
  harness::write_file(join(pages_dir(), "fields.html"), page_html(study, rows));

  Expect expect("fields.html");
  expect.has(count_item(15, "done"));
  expect.count(std::size_t(kShownStates) - 1, "<tr class=\"nd\">");
  for (int o = 0; o < kShownStates; ++o) {
    if (o == shown_state(Outcome::done)) continue;
    const bool lost = o == shown_state(Outcome::not_run, QueueState::lost);
    const std::string shown = lost ? "lost (TIMEOUT)" : shown_state_name(o);
    expect.has(count_item(1, shown_state_name(o)));
    expect.has(not_done_row(15 + o + (o == 0), "f", std::string("x<b>") + shown_state_name(o), shown) +
               "<td class=\"why\">" + dom_text(kHostileWhy) + "</td><td class=\"num\">3</td>");
  }
  // A mark for each case that started: all but not run, pending, running,
  // changed.
  expect.count(rows.size() - 4, "<rect class=\"mark ");
  // duty against T and against P: a dot for each done case in each.
  expect.count(2, "<figure>");
  expect.count(30, "class=\"dot\"");
  expect.has("<figcaption>duty against T (15 cases)</figcaption>");
  expect.has("<th tabindex=\"0\">T</th><th tabindex=\"0\">P</th><th tabindex=\"0\">outcome</th>"
             "<th class=\"num\" tabindex=\"0\">attempts</th>");
  expect.has(dom_text("grid & <study>.txt"));
  expect.has(dom_text("node<1>") + " (");
  expect.lacks("<script>alert");
  expect.lacks("<b>x");
  // A table of one page shows every row.
  expect.shown(rows.size(), "#all tbody tr");
  expect.write("fields");

  // Sorted by wall time, longest first, from the page's address.
  Expect sorted("fields.html#sort=wall-");
  sorted.order("<td>" + dom_text(longest) + "</td>", "<td>t300_p1</td>");
  sorted.has("<th class=\"num\" tabindex=\"0\" aria-sort=\"descending\">wall</th>");
  sorted.write("fields-sorted");
}

// A study too large for a bar per case: the timeline and the value plots
// aggregate, and the lists are cut short on the page, with a note.
TEST(ReportPageRows, LargeStudyAggregates) {
  std::deque<sweep::Case> cases;
  std::vector<PageRow> rows;
  const long long t0 = 1800000000;
  for (int i = 0; i < 12000; ++i) {
    PageRow r = row_of(cases, i + 1, i % 10 == 3 ? Outcome::failed : Outcome::done, "c" + std::to_string(i),
                       t0 + i / 8, 5 + i % 7, {{"T", std::to_string(300 + i % 100)}});
    r.view.values = {std::to_string(i % 37)};
    rows.push_back(r);
  }
  PageStudy study;
  study.columns = {{"T"}, {"duty"}};
  study.case_file = "large.txt";
  study.written = t0 + 2000;
  study.csv_link = "large.csv";
  const std::string html = page_html(study, rows);
  EXPECT_LT(html.size(), std::size_t(4) << 20);
  harness::write_file(join(pages_dir(), "large.html"), html);

  Expect expect("large.html");
  expect.has(count_item(10800, "done"));
  expect.has(count_item(1200, "failed"));
  expect.count(0, "<rect class=\"mark ");
  expect.has("<path class=\"area o-done\"");
  expect.has("<path class=\"area o-failed\"");
  expect.count(sweep::kNotDoneRowsUpTo, "<tr class=\"nd\">");
  expect.has("1000 of 1200 shown");
  expect.count(sweep::kTableRowsUpTo, "<tr><td class=\"num\">");
  expect.has("10000 of the 12000 cases");
  expect.has("class=\"range\"");
  // The table shows a page of its rows at a time, the first at the start.
  expect.shown(sweep::kTablePageRows, "#all tbody tr");
  expect.shown(1, "#all tbody tr:nth-child(1)");
  expect.has("Rows <span>1 to 500</span> of 10000");
  expect.has("<button type=\"button\" disabled=\"\">previous</button>");
  expect.write("large");

  // A page asked for in the address, of the rows in the order asked for.
  Expect third("large.html#page=3");
  third.shown(sweep::kTablePageRows, "#all tbody tr");
  third.shown(0, "#all tbody tr:nth-child(1000)");
  third.shown(1, "#all tbody tr:nth-child(1001)");
  third.has("Rows <span>1001 to 1500</span> of 10000");
  third.write("large-page");
  // The last page of the rows longest first: the shortest kept, and no
  // page after it.
  Expect last("large.html#sort=wall-&page=20");
  last.shown(sweep::kTablePageRows, "#all tbody tr");
  last.has("Rows <span>9501 to 10000</span> of 10000");
  last.has("<button type=\"button\" disabled=\"\">next</button>");
  last.has("<th class=\"num\" tabindex=\"0\" aria-sort=\"descending\">wall</th>");
  last.order("<td class=\"num\">11.0</td>", "<td class=\"num\">5.0</td>");
  last.write("large-sorted");
}

}  // namespace

namespace {

// A sampled study's page: a saltelli study of the stand-in's Ishigami
// function that fails where x1 > 2, sampled, run and reported. The page
// shows the bars of f and of the outcome with their intervals, the failure
// map over x1 and another input with the cases coloured by outcome, and
// the parallel coordinates of every case; opened with picks in its address
// (as a drag along an axis leaves them) it shows only the cases picked,
// coloured by the value asked for.
TEST_F(ReportPage, SampledStudy) {
  put("ish.inp",
      "standin: cod KORCOD=1\\nKORRTYP=2\\n\nstandin: ishigami f= {x1} {x2} {x3}\n"
      "standin: above 2 {x1} cod KORCOD=8\\nKORRTYP=2\\n\n");
  put("study.txt", "value f rep f=\n");
  ASSERT_EQ(ksweep({"sample", "ish.inp", "x1=-3.14159:3.14159", "x2=-3.14159:3.14159", "x3=-3.14159:3.14159",
                    "/design=saltelli", "/n=16", "/out=study.txt"})
                .status,
            0);
  ksweep({"run", "study.txt", "/jobs=2"});
  const std::string page = join(pages_dir(), "sampled.html");
  ASSERT_EQ(ksweep({"report", "study.txt", "/out=" + page}).status, 1);

  std::size_t failed = 0, picked = 0;
  for (const auto& [name, row] : sweep_study::tsv_rows(ksweep({"status", "study.txt", "/tsv"}).out)) {
    const double x1 = std::strtod(row.at("params").c_str() + 3, nullptr);  // "x1=..."
    failed += row.at("outcome") == "failed";
    EXPECT_EQ(row.at("outcome"), x1 > 2 ? "failed" : "done") << name;
    // No case lies so near an end of the pick that rounding could move it.
    EXPECT_GT(std::fabs(x1 - 1.5), 0.01) << name;
    EXPECT_GT(std::fabs(x1 - 2.5), 0.01) << name;
    picked += x1 >= 1.5 && x1 <= 2.5;
  }
  ASSERT_GT(failed, 0u);
  ASSERT_GT(picked, 0u);
  const std::size_t cases = 16 * 5;

  Expect expect("sampled.html");
  expect.has("<figure class=\"sens\" id=\"sens-f\">");
  expect.has("<figure class=\"sens\" id=\"sens-outcome\">");
  // f: S1 and ST of each input; the outcome: those and its KS distance.
  expect.count(3 * 2 + 3 * 3, "<g class=\"bar\" ");
  expect.has("<g class=\"bar\" data-of=\"outcome\" data-input=\"x1\" data-measure=\"ks\">");
  expect.has("<p class=\"warn\">f: S1, ST used ");
  expect.has(std::to_string(failed) + " failed");
  expect.count(cases, "<circle class=\"case ");
  expect.count(failed, "<circle class=\"case o-failed\"");
  expect.has("<rect class=\"region\"");
  expect.has("over x1 and x");
  expect.has("Failures gather where x1 is ");
  expect.count(cases, "<polyline class=\"pc ");
  expect.has("<span id=\"pc-picked\">all " + std::to_string(cases) + " cases</span>");
  expect.lacks("data-off=\"\"");
  expect.shot("sampled.png");
  expect.write("sampled");

  Expect pick("sampled.html#pick=x1:1.5:2.5&colour=f");
  pick.has("<span id=\"pc-picked\">" + std::to_string(picked) + " of " + std::to_string(cases) + " cases picked</span>");
  pick.count(cases - picked, "data-off=\"\"");
  // Coloured by f: the cases without it grey.
  pick.count(failed, "stroke: rgb(187, 187, 187)");
  pick.count(cases - failed, "<polyline class=\"pc o-done\"");
  pick.write("sampled-pick");
}

}  // namespace
