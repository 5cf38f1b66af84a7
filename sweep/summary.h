// What ksweep prints about a sweep's cases as a whole: the totals, the
// table of cases (the closing one of run and submit /wait, and status's),
// and the tab-separated lines and case file of status.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "sweep/outcome.h"
#include "sweep/record.h"

namespace sweep {

// The tally of these records' outcomes.
Tally tally_of(const std::vector<Record>& records);
// "200 cases: 190 done, 8 failed, 2 timed out".
std::string totals_line(const Tally& tally);

// A line of the table of cases: what it shows of a record, and no more, so
// that a run of many cases keeps little for its closing table.
struct TableRow {
  int line = 0;
  std::string folder;
  std::string runid;
  Outcome outcome = Outcome::not_run;
  std::string code;
  std::string note;  // Slurm's state of a lost case's task, beside its outcome
  std::size_t attempts = 0;
  std::string why;  // in one line
};

// What is said of a record's outcome beside its name: Slurm's state of the
// task of a lost case, or why a case did not start.
std::string outcome_note(const Record& record);
// The outcome's name, with the note when there is one: "lost (TIMEOUT)",
// "not started (Argument list too long)".
std::string outcome_text(Outcome outcome, const std::string& note);
// Tabs and line ends in a field would break a line of the table or of the
// tab-separated output; such a field is shown escaped as in the records.
std::string shown_field(const std::string& text);
TableRow table_row(const Record& record);

// A table with a header: line, folder, runid, outcome, code, attempts, why.
void print_table(std::FILE* out, const std::vector<TableRow>& rows);
// More cases than this with one why are told as one line of the summary.
constexpr std::size_t kGroupedWhy = 5;
// The cases that did not end done: a table by line of those whose why few
// share, and a line for each why that many share ("412 cases: korva: cannot
// start ..."); then the totals of the whole file, and why the sweep stopped
// early when it did (halted).
void print_summary(std::FILE* out, std::vector<TableRow>& not_done, const Tally& tally,
                   const std::string& halted = "");
// Tab-separated lines with a header: every field of the records.
void print_tsv(std::FILE* out, const std::vector<const Record*>& records);
// A case file that runs these records' cases again, from the case file's
// own folder, with the value lines of the file.
void print_case_file(std::FILE* out, const std::vector<const Record*>& records, const std::vector<ValueLine>& values);

}  // namespace sweep
