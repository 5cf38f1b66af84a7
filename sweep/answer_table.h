// ksweep table: one row per case of a case file, with its parameters, its
// outcome and the values its value lines read from the run's files.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "sweep/case_file.h"
#include "sweep/record.h"

namespace sweep {

// The table of ksweep table: CSV (RFC 4180), tab-separated lines, or one
// JSON object per line.
enum class TableFormat { csv, tsv, json };
// Prints a row per case of the file: of its record, read a block at a time,
// or of states (every case's, as status shows them) when given.
void print_answer_table(std::FILE* out, const CaseFile& file, TableFormat format, const std::vector<Record>* states);

// The values of the file's value lines for a case with this record, in
// their order: read from the run's files when it ran, empty otherwise.
std::vector<std::string> case_values(const CaseFile& file, const Case& c, const Record& record);

// The names of the parameters of the file's cases, each once, in the order
// they first appear.
std::vector<std::string> parameter_names(const CaseFile& file);

// The table's columns: line, folder, runid, the parameters, outcome,
// attempts, code, runtype, wall, host, the values.
struct TableColumns {
  std::vector<std::string> params;
  std::vector<std::string> values;
};
TableColumns table_columns(const CaseFile& file);

// The table's header and a case's row in CSV, each line ended by CR LF, as
// `ksweep table` prints them; the page of a study writes its CSV by them.
std::string csv_header(const TableColumns& columns);
std::string csv_row(const TableColumns& columns, const Case& c, const Record& r, const std::vector<std::string>& values);

}  // namespace sweep
