// ksweep table: one row per case of a case file, with its parameters, its
// outcome and the values its value lines read from the run's files.
#pragma once

#include <string>
#include <vector>

#include "sweep/case_file.h"
#include "sweep/record.h"

namespace sweep {

// ksweep table CASEFILE [/csv] [/tsv] [/json]: CSV (RFC 4180) by default,
// tab-separated lines, or one JSON object per line. 0, or 1 after a message.
int table_command(int argc, const char* const* argv);

// The values of the file's value lines for a case with this record, in
// their order: read from the run's files when it ran, empty otherwise.
std::vector<std::string> case_values(const CaseFile& file, const Case& c, const Record& record);

// The names of the parameters of the file's cases, each once, in the order
// they first appear.
std::vector<std::string> parameter_names(const CaseFile& file);

}  // namespace sweep
