// What ksweep prints about a sweep's cases as a whole: the totals, the
// table of cases (the closing one of run and submit /wait, and status's),
// and the tab-separated lines of status, each row from a case's view.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "sweep/case_file.h"
#include "sweep/case_view.h"
#include "sweep/outcome.h"

namespace sweep {

// The tally of these views' outcomes.
Tally tally_of(const std::vector<CaseView>& views);
// "200 cases: 190 done, 8 failed, 2 timed out".
std::string totals_line(const Tally& tally);

// A line of the table of cases: what it shows of a record, and no more, so
// that a run of many cases keeps little for its closing table.
struct TableRow {
  int line = 0;
  std::string folder;
  std::string runid;
  int state = 0;  // shown_state
  std::string code;
  std::string note;  // the back end's word for a lost case's state, beside it
  std::size_t attempts = 0;
  std::string why;  // in one line
  std::string from = {};  // the runid of its start case, or empty
};

// What is said of a view's outcome beside its name: the back end's word
// for the state of a lost case, or why a case did not start.
std::string outcome_note(const CaseView& view);
// The same where the why has a column of its own: the back end's word for
// the state of a lost case alone.
std::string lost_note(const CaseView& view);
// The name of a shown state (outcome.h), with the note when there is one:
// "lost (its back end's word)", "not started (Argument list too long)".
std::string outcome_text(int state, const std::string& note);
// Tabs and line ends in a field would break a line of the table or of the
// tab-separated output; such a field is shown escaped as in the records.
std::string shown_field(const std::string& text);
// The columns text takes on the terminal: a column a byte, or with utf8 a
// column a character (a byte that goes on with the character before takes
// none). Wide East Asian characters count as one.
std::size_t shown_width(const std::string& text, bool utf8);
// A time as the tables, show and the page give it: "2026-12-24 09:05:12" in
// local time; empty when it cannot be converted.
std::string local_time_text(long long seconds);

// The cases a table shows, each kept small, as a large study has a million:
// its index in the case file, its outcome and attempts, and its code, note
// and why as indexes into the few different texts.
struct ShownCases {
  struct Shown {
    std::uint32_t index = 0;
    int state = 0;  // shown_state
    std::uint32_t code = 0;
    std::uint32_t note = 0;
    std::uint32_t attempts = 0;
    std::uint32_t why = 0;
    std::uint32_t from = 0;
  };
  std::vector<Shown> cases;
  std::vector<std::string> texts{""};
  std::unordered_map<std::string, std::uint32_t> text_index{{"", 0}};
};
// Adds the view's case (of file).
void add_shown(ShownCases& shown, const CaseFile& file, const CaseView& view);
// The table of the shown cases of file, in the order they were added.
void print_shown(std::FILE* out, const CaseFile& file, const ShownCases& shown);

// A table with a header (line, folder, runid, outcome, code, attempts, why)
// of rows made one at a time by row(i), i below count, so that a table of a
// large study never holds all its rows.
// With chains, a column of each case's start case too.
void print_table(std::FILE* out, std::size_t count, const std::function<TableRow(std::size_t)>& row,
                 bool chains = false);
// More cases than this with one why are told as one line of the summary.
constexpr std::size_t kGroupedWhy = 5;
// The cases of file that did not end done: a table by line of those whose
// why few share, and a line for each why that many share ("412 cases:
// korva: cannot start ..."); then the totals of the whole file, and why the
// sweep stopped early when it did (halted).
void print_summary(std::FILE* out, const CaseFile& file, ShownCases& not_done, const Tally& tally,
                   const std::string& halted = "");
// Tab-separated lines, after a header when header is true: every field of
// the records, the scheduler's word and the parameters.
void print_tsv(std::FILE* out, const std::vector<const CaseView*>& views, bool header = true);

}  // namespace sweep
