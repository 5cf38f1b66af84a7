#include "sweep/summary.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace sweep {
namespace {

// What print writes, caught in a file of no name that goes with it.
std::string printed(const std::function<void(std::FILE*)>& print) {
  std::FILE* f = std::tmpfile();
  if (!f) {
    ADD_FAILURE() << "no temporary file";
    return "";
  }
  print(f);
  std::string text(std::size_t(std::ftell(f)), '\0');
  std::rewind(f);
  text.resize(std::fread(text.data(), 1, text.size(), f));
  std::fclose(f);
  return text;
}

Tally tally(std::size_t total, const std::vector<std::pair<Outcome, std::size_t>>& counts) {
  Tally t;
  t.total = total;
  for (const auto& [o, n] : counts) t.counts[shown_state(o)] = n;
  return t;
}

// The outcomes in their order, "not run" last; none that no case had.
TEST(Summary, TotalsLine) {
  const struct {
    Tally tally;
    const char* line;
  } rows[] = {
      {tally(0, {}), "0 cases"},
      {tally(1, {{Outcome::done, 1}}), "1 case: 1 done"},
      {tally(200, {{Outcome::timed_out, 2}, {Outcome::done, 190}, {Outcome::failed, 8}}),
       "200 cases: 190 done, 8 failed, 2 timed out"},
      {tally(6, {{Outcome::not_run, 2}, {Outcome::changed, 1}, {Outcome::done, 1}, {Outcome::busy, 2}}),
       "6 cases: 1 done, 2 busy, 1 changed, 2 not run"},
      {tally(1, {{Outcome::not_run, 1}}), "1 case: 1 not run"},
  };
  for (const auto& row : rows) EXPECT_EQ(totals_line(row.tally), row.line);
  // The tally of records counts every one.
  std::vector<CaseView> views(3);
  views[0].record.outcome = views[2].record.outcome = Outcome::refused;
  EXPECT_EQ(totals_line(tally_of(views)), "3 cases: 2 refused, 1 not run");
}

// A row a case: numbers to the right, words to the left, two blanks
// between columns and none after the last; "-" for what a case has not, a
// note beside its outcome, tabs in a field shown escaped.
TEST(Summary, TableOfCases) {
  const std::vector<TableRow> rows = {
      {9, ".", "a", shown_state(Outcome::failed), "16", "", 1, "status 3: completion code 16 is an error code"},
      {12, "sub/deeper", "case_long", shown_state(Outcome::not_started), "", "no such program", 0, ""},
      {100, "x\ty", "b", shown_state(Outcome::done), "", "", 2, ""},
  };
  const std::string text = printed([&](std::FILE* f) {
    print_table(f, rows.size(), [&](std::size_t i) { return rows[i]; });
  });
  EXPECT_EQ(text,
            "line  folder      runid      outcome                        code  attempts  why\n"
            "   9  .           a          failed                         16    1         status 3: completion code 16 "
            "is an error code\n"
            "  12  sub/deeper  case_long  not started (no such program)  -     -         -\n"
            " 100  x\\ty        b          done                           -     2         -\n");
}

// The summary after a run: a why that more than kGroupedWhy cases share is
// one line (the most shared first, then by its words), the other cases not
// done a table in the file's order, then the totals and why the sweep
// stopped.
TEST(Summary, SharedWhysAreGrouped) {
  CaseFile file;
  file.folders = {{"/s", "."}};
  ShownCases not_done;
  Tally total;
  const auto add = [&](std::size_t n, Outcome outcome, const std::string& why) {
    for (std::size_t i = 0; i < n; ++i) {
      const int line = int(file.cases.size()) + 1;
      append_case(file, {Case{line, 0, "r" + std::to_string(line)}, "r" + std::to_string(line)});
      Record r;
      r.outcome = outcome;
      r.why = why;
      count(total, outcome);
      ++total.total;
      add_shown(not_done, file, case_view(file.cases.back(), r));
    }
  };
  add(6, Outcome::fatal, "zeta");
  add(5, Outcome::busy, "the runid was in use (exit status 2)");  // as many as kGroupedWhy: each shown
  add(7, Outcome::not_started, "korva: cannot start the engine\nmore");
  add(6, Outcome::failed, "alpha");
  add(6, Outcome::no_status, "");  // no why is no group
  // Added out of the file's order, as cases end.
  std::swap(not_done.cases.front(), not_done.cases.back());
  const std::string text = printed([&](std::FILE* f) { print_summary(f, file, not_done, total, "Stopped: 4 cases"); });

  std::vector<std::string> lines;
  for (std::size_t from = 0, end; (end = text.find('\n', from)) != std::string::npos; from = end + 1)
    lines.push_back(text.substr(from, end - from));
  ASSERT_EQ(lines.size(), 1 + 5 + 6 + 5u) << text;
  EXPECT_EQ(lines[0].rfind("line  folder  runid", 0), 0u) << lines[0];
  // The table: the busy cases, lines 7 to 11, then those with no why, 25 to 30.
  std::vector<int> table;
  for (std::size_t i = 1; i <= 11; ++i) table.push_back(std::atoi(lines[i].c_str()));
  EXPECT_EQ(table, (std::vector<int>{7, 8, 9, 10, 11, 25, 26, 27, 28, 29, 30}));
  EXPECT_EQ(lines[6], "  25  .       r25    no status  -     1         -");
  EXPECT_EQ(lines[12], "7 cases: korva: cannot start the engine; more");
  EXPECT_EQ(lines[13], "6 cases: alpha");
  EXPECT_EQ(lines[14], "6 cases: zeta");
  EXPECT_EQ(lines[15], "30 cases: 6 failed, 6 no status, 5 busy, 7 not started, 6 fatal");
  EXPECT_EQ(lines[16], "Stopped: 4 cases");

  // All done: the totals alone.
  ShownCases none;
  EXPECT_EQ(printed([&](std::FILE* f) { print_summary(f, file, none, tally(2, {{Outcome::done, 2}})); }),
            "2 cases: 2 done\n");
}

// A column per character a terminal shows: lead bytes count, the bytes
// that go on with them do not, and a broken sequence shows a character
// for each piece.
TEST(Summary, ShownWidth) {
  const struct {
    const char* text;
    std::size_t utf8;
    std::size_t bytes;
  } cases[] = {
      {"", 0, 0},
      {"cases", 5, 5},
      {"K\xc3\xa4se & Brot/\xc3\xbc", 13, 15},      // Käse & Brot/ü
      {"\xe2\x82\xac" "5", 2, 4},                     // €5
      {"\xf0\x9f\x98\x80!", 2, 5},                    // an emoji, four bytes
      {"\xc3" "a", 2, 2},                             // a lead byte cut short
      {"\x80\x80x", 3, 3},                            // continuations with no lead
      {"K\xe4se", 4, 4},                              // Latin-1: a lead byte, then ASCII
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shown_width(c.text, true), c.utf8) << c.text;
    EXPECT_EQ(shown_width(c.text, false), c.bytes) << c.text;
  }
}

}  // namespace
}  // namespace sweep
