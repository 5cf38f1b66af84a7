// What ksweep prints about cases: the progress of a run, one line per
// finished case, the totals, and the tables, tab-separated lines and case
// file of status.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "sweep/case_file.h"
#include "sweep/record.h"
#include "sweep/run_cases.h"

// The progress line: done, failed, running, to go, elapsed and left.
std::string progress_text(const RunProgress& progress, double now);
// One plain line for a finished case.
std::string finished_line(const Record& record);

// "200 cases: 190 done, 8 failed, 2 timed out" for counts[outcome].
std::string totals_line(std::size_t total, const std::size_t counts[kOutcomeCount]);

// A line of the table of cases: what it shows of a record, and no more, so
// that a run of many cases keeps little for its closing table.
struct TableRow {
  int line = 0;
  std::string folder;
  std::string runid;
  Outcome outcome = Outcome::not_run;
  std::string code;
  std::string scheduler;
  std::string params;
};

// The outcome's name, with Slurm's state of the task of a lost case:
// "lost (TIMEOUT)".
std::string outcome_text(Outcome outcome, const std::string& scheduler);
TableRow table_row(const Record& record);

// A table with a header: line, folder, runid, outcome, code, and the
// parameters when a row has any.
void print_table(std::FILE* out, const std::vector<TableRow>& rows);
// Tab-separated lines with a header: every field of the records.
void print_tsv(std::FILE* out, const std::vector<const Record*>& records);
// A case file that runs these records' cases again, from the case file's
// own folder, with the value lines of the file.
void print_case_file(std::FILE* out, const std::vector<const Record*>& records, const std::vector<ValueLine>& values);
