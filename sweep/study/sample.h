// ksweep sample: the cases of a design over named ranges, written as grid
// writes its cases (an input per case from the template, a param line
// before each korva line), after a comment line that tells the design:
//   # design DESIGN n=N seed=S [levels=L] NAME=RANGE ...
// The cases of a structured design (saltelli, morris, oat) carry a last
// param word _design=... that places each among the cases beside it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sweep/study/study.h"

namespace sweep {

struct SampleArgs : StudyArgs {
  std::vector<std::string> ranges;  // NAME=LOW:HIGH[/log|/int], NAME=a,b,c
  std::string design;               // empty when none was given
  bool has_n = false;
  long long n = 0;
  bool has_seed = false;
  std::uint64_t seed = 0;
  int levels = 0;  // 0 when not given
  int digits = 0;  // 0: as many as a value needs to be read back exactly
};

// Writes the inputs and the case file, everything checked before any input
// is written. False after the messages of a refusal.
bool make_sample(const SampleArgs& args);

}  // namespace sweep
