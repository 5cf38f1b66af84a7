// The real runner of the cases: each case is korva (the one beside ksweep,
// or the one a task is given) in the case's folder, a child of its own with
// its standard input empty. The only part of the sweep that starts, waits
// for and stops children.
#pragma once

#include <memory>
#include <string>

#include "sweep/run_cases.h"

namespace sweep {

// From the call on, SIGINT and SIGTERM no longer end this process: they end
// the runner's current or next wait instead.
std::unique_ptr<CaseRunner> korva_runner(const std::string& korva);

}  // namespace sweep
