// Elementary-effects trajectories: each starts at a point of the grid of L
// levels (0, 1/(L-1), ..., 1 of every range) and moves one range at a
// time, in an order of its own, by D = L / (2 (L - 1)): up from a level in
// the lower half, down from one in the upper half, so that every point
// stays on the grid. A trajectory is k + 1 cases, marked T:P (T from 1, P
// from 0), each made from the seed and T alone, so that more trajectories
// keep the ones before.
#include <numeric>
#include <vector>

#include "sweep/study/sample_designs.h"
#include "sweep/study/seeded_draws.h"

namespace sweep {

namespace {

constexpr int kMorrisLevels = 4;
constexpr int kMostLevels = 1000;

}  // namespace

bool morris_design(const DesignSize& size, Design& design, std::string* err) {
  const int levels = size.levels ? size.levels : kMorrisLevels;
  if (levels < 2 || levels > kMostLevels || levels % 2 != 0) {
    *err = "morris needs an even number of /levels from 2 to " + std::to_string(kMostLevels);
    return false;
  }
  const std::size_t d = size.names.size();
  if (!count_cases("morris", size.n, d + 1, size.most, design.count, err)) return false;
  design.levels = levels;
  design.point = [d, levels, seed = size.seed](std::size_t k, DesignPoint& p) {
    const std::size_t t = k / (d + 1), steps = k % (d + 1);
    // Levels as whole numbers, a step being L/2 of them: every point is
    // exactly on the grid.
    const int half = levels / 2;
    std::vector<int> level(d);
    for (std::size_t j = 0; j < d; ++j) level[j] = int(below(draw(seed, t, j), std::uint64_t(levels)));
    std::vector<std::size_t> order(d);
    std::iota(order.begin(), order.end(), std::size_t(0));
    for (std::size_t i = d; i > 1; --i) std::swap(order[i - 1], order[below(draw(seed, t, d + i), i)]);
    for (std::size_t s = 0; s < steps; ++s) {
      int& l = level[order[s]];
      l = l < half ? l + half : l - half;
    }
    p.u.resize(d);
    for (std::size_t j = 0; j < d; ++j) p.u[j] = double(level[j]) / double(levels - 1);
    p.mark = std::to_string(t + 1) + ":" + std::to_string(steps);
  };
  return true;
}

}  // namespace sweep
