// The decisions a chain takes as its cases end, without touching a file:
// the done case a case starts from when its own start case is not done
// (/nearest), and the case halfway between a failed case and its start
// (/halve) that a halved step adds.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "sweep/case_file.h"

namespace sweep {

// The done case before index in its chain (by the start cases of the file)
// whose value of the chain's parameter is nearest to index's, the nearer
// in the chain of two as near; kNoStart when none is done, or the values
// are no numbers.
std::size_t nearest_done(const CaseFile& file, std::size_t index, const std::function<bool(std::size_t)>& done);
// The same of the candidates, in their order.
std::size_t nearest_of(const CaseFile& file, std::size_t index, const std::vector<std::size_t>& candidates,
                       const std::function<bool(std::size_t)>& done);

// The runid of step whose cases a halved step added are named after:
// "cooler_004" of "cooler_004h2", or empty for a runid of no added case.
std::string step_runid(const std::string& added_runid);

// The case halfway between the failed case and from (a done case it may
// start from), by the chain's parameter: its runid the runid of step (the
// case whose step is halved) and "h" and number, in the failed case's
// folder, its parameters and words the failed case's with the value and
// the runids changed, starting from from. False when the values are no
// numbers.
bool halfway_case(const CaseFile& file, std::size_t failed, std::size_t from, std::size_t step, int number,
                  AddedCase& added);

// The name of the input of an added case: its runid and the extension of
// the chain's template.
std::string added_input_name(const ChainRule& rule, const std::string& runid);

// A number as the shortest decimal that reads back as it: 337.5, 325.
std::string number_text(double value);

}  // namespace sweep
