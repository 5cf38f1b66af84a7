// The views of a sampled study on its page: the sensitivity bars of each
// value and of the outcome with their intervals, the failure map (the
// cases in the plane of the two inputs that drive failure most, coloured
// by outcome), and parallel coordinates of all cases, coloured by outcome
// or by a value, where a drag along an axis picks a range of it.
#pragma once

#include <string>
#include <vector>

#include "sweep/analysis/sensitivity.h"

namespace sweep {

// The views' styles, in the page's style sheet.
extern const char* const kStudyStyle;

// The views' sections, with their script, of the table of a study whose
// case file has a design line (each case's state and values added), or
// the error that tells why that line cannot be read.
std::string sampled_study_html(const StudyTable& table, const std::string& error);

}  // namespace sweep
