// The start cases of a case file: a korva line that names an old runid
// (korva INPUT OLDRUNID NEWRUNID) starts from the problem definition that
// the case of that runid, in the same folder, leaves; it runs only once
// that case is done. The cases linked so are the chains of a continuation
// study.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "sweep/case_file.h"

namespace sweep {

// Sets each case's start from starts[i], the old runid of file.cases[i] (or
// empty): the case of that runid in its folder. A start case that is not in
// the file, and the cases whose start cases come back to them, are refused
// (line, message), their start left kNoStart.
void link_start_cases(CaseFile& file, const std::vector<std::string>& starts,
                      std::vector<std::pair<int, std::string>>& refused);

// The runid of c's start case, or empty.
std::string start_runid(const CaseFile& file, const Case& c);

}  // namespace sweep
