// Morris's elementary effects: along each trajectory, each step changes
// one input, and the change of the output over the step (in the unit of
// the input's whole range) is that input's effect. Per input: the mean of
// the effects' sizes (mu*), their mean (mu) and spread (sigma).
#pragma once

#include <cstddef>
#include <vector>

#include "sweep/analysis/estimate.h"

namespace sweep {

struct MorrisPoint {
  long long trajectory = 0;
  int point = 0;               // its place along the trajectory, from 0
  std::vector<double> unit;    // each input's place in its range, 0 to 1 (unit_position)
  double y = kNone;            // NaN when the case gives none (not done)
};

struct MorrisEffects {
  std::vector<double> mu_star, mu, sigma;     // per input
  std::vector<std::size_t> effects;           // per input: those measured
  std::vector<std::size_t> steps;             // per input: the steps the design took on it
};

// The effects of the inputs over the points (any order). A step counts
// when it changes one input alone; an effect is measured when both its
// points have an output.
MorrisEffects morris_effects(const std::vector<MorrisPoint>& points, std::size_t inputs);

}  // namespace sweep
