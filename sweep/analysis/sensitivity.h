// The sensitivity analysis of a study: for each value its value lines
// read, and for the outcome itself (whether a case is done), the figures of
// each input that its design allows, computed on what the failed cases
// leave, with how many cases each used and a warning where too few
// remained to trust it.
//
// The rules for cases not done:
// - a case done with a value counts for that value; a case that ended
//   otherwise (failed, no status, no result, refused, busy, not started,
//   fatal, timed out) is a failure; a case not run yet (or interrupted,
//   pending, running, lost, changed) counts for nothing, failure or not;
// - the correlations (Spearman, PRCC) of a value use the cases done with
//   it; those of the outcome every case that ended (1 done, 0 failed);
//   in a saltelli design only its base points (A and B) count for them;
// - a saltelli block with any case without a value is left out whole;
//   a morris step counts when both its points have a value;
// - a figure that used less than kTrustedShare of what its design gave is
//   marked doubtful, and its value warned of.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "sweep/analysis/design.h"
#include "sweep/analysis/estimate.h"
#include "sweep/case_view.h"
#include "sweep/outcome.h"

namespace sweep {

constexpr double kTrustedShare = 0.8;

// What the analysis reads of a study's cases: each input's number, each
// value's, the case's shown state and its mark in the design.
struct StudyTable {
  StudyDesign design;                          // name "" for a study of no design line
  std::vector<std::string> inputs;        // the parameters whose names do not begin with "_"
  std::vector<int> range_of;              // per input: its range in design.ranges, or -1
  std::vector<std::vector<double>> x;     // [input][case]; NaN where a case has none
  std::vector<std::string> values;        // the value lines' names
  std::vector<std::vector<double>> y;     // [value][case]; NaN where a case has none or is not done
  std::vector<int> state;                 // [case] shown_state
  std::vector<Mark> marks;                // [case]
};

// How a case counts: done, a failure (ended otherwise), or not run yet.
enum class CaseCount { done, failed, waiting };
CaseCount case_count(int shown_state);

// The table of count cases, case_at(i) giving case i of the case file,
// with values named values (the file's value lines) and design the case
// file's design line text ("" for none); every case not run until
// add_case_view gives its view. False with the message when the design
// line cannot be read.
using CaseAt = std::function<const Case&(std::size_t)>;
bool study_table(const std::string& design, const std::vector<std::string>& values, std::size_t count,
                 const CaseAt& case_at, StudyTable& table, std::string* err);
// The state and the values of case i from its view (with its values read).
void add_case_view(StudyTable& table, std::size_t i, const CaseView& view);

// One figure: of a value (or "outcome"), of an input, by a measure
// (spearman, prcc, mu_star, mu, sigma, S1, ST, ks, failure_share,
// done_share), the cases, steps or blocks it used of those the design gave.
struct Figure {
  std::string of;
  std::string input;
  std::string measure;
  Estimate estimate;
  std::size_t used = 0, given = 0;
  const char* unit = "cases";  // of used and given: cases, effects or blocks
  bool doubtful = false;
};

struct Section {
  std::string of;  // a value's name, or "outcome"
  std::vector<Figure> figures;
  std::vector<std::string> warnings;
};

struct Sensitivity {
  std::string design;  // "" for none
  std::size_t cases = 0, done = 0, failed = 0, waiting = 0;
  std::size_t by_state[kShownStates] = {};
  std::vector<std::string> inputs;
  std::vector<Section> sections;  // the values asked for, then the outcome
  // The inputs by how far the failures' values lie from the done cases'
  // (their KS distance), the farthest first; empty without failures.
  std::vector<std::size_t> drivers;
};

// The analysis of the values at the indices given (of table.values), and
// of the outcome.
Sensitivity analyse(const StudyTable& table, const std::vector<std::size_t>& values);

// The figure of section's input by measure; null when there is none.
const Figure* figure_of(const Section& section, const std::string& input, const std::string& measure);

}  // namespace sweep
