// The analysis as ksweep sensitivity prints it: a table of the inputs for
// each value and for the outcome, with the cases not done said first and
// the warnings last; or a row per figure in CSV or JSON.
#pragma once

#include <string>

#include "sweep/analysis/sensitivity.h"

namespace sweep {

enum class SensitivityFormat { text, csv, json };

std::string sensitivity_text(const std::string& case_file, const Sensitivity& s, SensitivityFormat format);

// "4200 done, 900 failed, 20 timed out, 0 not run yet": the cases by how
// they are shown, those done first.
std::string cases_said(const Sensitivity& s);

}  // namespace sweep
