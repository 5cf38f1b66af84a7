// ksweep grid: the cases of a parametric study, one input per case filled
// from a template, and the case file that runs them, with each case's
// parameters on a param line before its korva line.
#pragma once

#include <string>
#include <vector>

#include "sweep/study/study.h"

namespace sweep {

// What a grid is made of, as ksweep grid is given it: a study and the
// parameters whose every combination is a case.
struct GridArgs : StudyArgs {
  std::vector<std::string> parameters;  // list words and table files
  // /chain=NAME: the cases along NAME's values, for each combination of
  // the others, form a chain, each after the first starting from the one
  // before; empty for independent cases. With nearest a case whose start
  // case is not done starts from the nearest done one; halve: the halvings
  // of a failed step.
  std::string chain;
  bool nearest = false;
  int halve = 0;
};

// Writes the inputs and the case file. Everything is checked before any
// input is written; the case file goes to args.out (keeping the value lines
// it holds) or to standard output. False after the messages of a refusal.
bool make_grid(const GridArgs& args);

}  // namespace sweep
