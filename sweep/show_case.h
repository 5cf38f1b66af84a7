// ksweep show: one case in one place, its line and folder, its record with
// every attempt, korva's output and error, and the tail of the run's own
// status and log files.
#pragma once

#include <cstdio>
#include <string>

#include "sweep/case_file.h"
#include "sweep/case_view.h"

namespace sweep {

// The case that which names: a line number of a korva line, or a runid that
// one case has. False with the message in err otherwise.
bool find_case(const CaseFile& file, const std::string& which, std::size_t& index, std::string* err);

// Prints the case of the view (as status shows it), its values read.
void print_case(std::FILE* out, const CaseFile& file, CaseView view);

}  // namespace sweep
