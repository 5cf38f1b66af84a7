// ksweep grid: the cases of a parametric study, one input per case filled
// from a template, and the case file that runs them, with each case's
// parameters on a param line before its korva line.
#pragma once

#include <string>
#include <vector>

namespace sweep {

// What a grid is made of, as ksweep grid is given it.
struct GridArgs {
  std::string template_path;
  std::vector<std::string> parameters;  // list words and table files
  std::string into;
  std::string out;  // the case file, or empty for standard output
  bool has_runid = false;
  std::string runid;
  std::vector<std::string> korva_words;
};

// Writes the inputs and the case file. Everything is checked before any
// input is written; the case file goes to args.out (keeping the value lines
// it holds) or to standard output. False after the messages of a refusal.
bool make_grid(const GridArgs& args);

}  // namespace sweep
