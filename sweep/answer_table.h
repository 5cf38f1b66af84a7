// ksweep table: one row per case of a case file, with its parameters, its
// outcome and the values its value lines read from the run's files, in
// CSV, tab-separated lines or JSON, each row from the case's view.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "sweep/case_file.h"
#include "sweep/case_view.h"

namespace sweep {

// The table of ksweep table: CSV (RFC 4180), tab-separated lines, or one
// JSON object per line.
enum class TableFormat { csv, tsv, json };
// Prints a row per case of the file, from its view (for_each_case, with
// settings' states merged in); false with the message when the states
// cannot be read.
bool print_answer_table(std::FILE* out, const CaseFile& file, TableFormat format, const ViewSettings& settings,
                        std::string* err);

// The names of the parameters of the file's cases, each once, in the order
// they first appear.
std::vector<std::string> parameter_names(const CaseFile& file);

// The table's columns: line, folder, runid, the parameters, outcome,
// attempts, code, runtype, wall, host, the values.
struct TableColumns {
  std::vector<std::string> params;
  std::vector<std::string> values;
  bool from = false;  // a column of each case's start case, for a file of chains
};
TableColumns table_columns(const CaseFile& file);

// The table's header line (none in JSON) and a case's row, from a view
// that has its values. A CSV line ends with csv_end: CR LF, as RFC 4180
// has it, unless the stream adds the CR itself.
std::string table_header(const TableColumns& columns, TableFormat format, const char* csv_end = "\r\n");
std::string table_row(const TableColumns& columns, const CaseView& view, TableFormat format,
                      const char* csv_end = "\r\n");

// RFC 4180 ends its lines with CR LF; the Windows build's standard output
// adds the CR to each line feed itself: the end of a CSV line written to
// standard output.
const char* csv_stream_end();
// A CSV field, quoted where RFC 4180 needs it, and a JSON string.
std::string csv_field(const std::string& text);
std::string json_string(const std::string& text);

}  // namespace sweep
