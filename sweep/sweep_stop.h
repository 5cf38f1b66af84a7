// Why a sweep stopped before it reached all its cases (its halt rule), kept
// so that the cases it never reached say so: those of run in the sweep
// folder, those of a Slurm task in a file beside its share file
// (task_stop_file), which status reads when the task has ended.
#pragma once

#include <string>

#include "sweep/case_file.h"

namespace sweep {

// <sweep folder>/stopped, of the latest run: run removes it as it starts.
std::string run_stop_file(const std::string& sweep_dir);

// Keeps the reason of the halt's line ("Stopped: the first 10 attempts
// ..."), written aside and renamed into place; false when it cannot.
bool write_stop(const std::string& path, const std::string& halted);
// The reason kept in path; empty when there is none.
std::string read_stop(const std::string& path);

// The why of each case of the file that has no record: that the latest run
// stopped, "the sweep stopped: " and the reason, when it did and the case
// file is as it was then (a case added since was not among those it left);
// else empty.
std::string not_reached_why(const CaseFile& file);

}  // namespace sweep
