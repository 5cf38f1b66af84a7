// Running cases on this machine: the cases of a plan, N at a time, each
// started as a korva of its own (korva_runner.h) by the run loop
// (run_cases.h), every case's end told to the observers.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "sweep/case_file.h"
#include "sweep/run_cases.h"
#include "sweep/run_observer.h"

namespace sweep {

// Runs file.cases[i] for each i of plan (or those that settings.take
// gives) with this korva; returns the interrupt that stopped it (or 0) and
// why the halt rule did.
RunEnd run_here(const CaseFile& file, const std::vector<std::size_t>& plan, const std::string& korva,
                const RunSettings& settings, const RunObservers& observers);

}  // namespace sweep
