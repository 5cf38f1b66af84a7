/*
 * Reduces trajectory points to effect statistics per input. Sorting brings neighbouring points
 * together, each valid pair credits one slope to the input that moved, and a second pass
 * summarises each input's slopes.
 */
#include "sweep/analysis/morris.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace sweep {

MorrisEffects morris_effects(const std::vector<MorrisPoint>& points, std::size_t inputs) {
  std::vector<std::size_t> order(points.size());
  std::iota(order.begin(), order.end(), std::size_t(0));
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const MorrisPoint &p = points[a], &q = points[b];
    return p.trajectory != q.trajectory ? p.trajectory < q.trajectory : p.point < q.point;
  });
  std::vector<std::vector<double>> effects(inputs);
  MorrisEffects out;
  out.steps.assign(inputs, 0);
  for (std::size_t s = 1; s < order.size(); ++s) {
    const MorrisPoint &from = points[order[s - 1]], &to = points[order[s]];
    // A gap in a trajectory breaks the chain: without point 3, points 2 and 4 are not paired.
    if (from.trajectory != to.trajectory || to.point != from.point + 1) continue;
    std::size_t changed = inputs, moved = 0;
    for (std::size_t i = 0; i < inputs && i < from.unit.size() && i < to.unit.size(); ++i)
      if (from.unit[i] != to.unit[i]) changed = i, ++moved;
    if (moved != 1) continue;
    // Counted before the outputs are tested, so steps less effects gives the steps lost to missing
    // outputs.
    ++out.steps[changed];
    // The signed divisor keeps the slope right for downward moves: y from 5 to 2 over 0.75 to 0.25
    // gives 6.
    if (!std::isnan(from.y) && !std::isnan(to.y))
      effects[changed].push_back((to.y - from.y) / (to.unit[changed] - from.unit[changed]));
  }
  for (std::size_t i = 0; i < inputs; ++i) {
    const std::vector<double>& e = effects[i];
    const double n = double(e.size());
    double sum = 0, size = 0;
    for (const double d : e) sum += d, size += std::fabs(d);
    const double mean = e.empty() ? kNone : sum / n;
    double squares = 0;
    for (const double d : e) squares += (d - mean) * (d - mean);
    out.mu_star.push_back(e.empty() ? kNone : size / n);
    out.mu.push_back(mean);
    // Effects 3 and -1 give mu 1, mu* 2 and sigma sqrt(8 / 1), about 2.83; a single effect has no
    // spread.
    out.sigma.push_back(e.size() < 2 ? kNone : std::sqrt(squares / (n - 1)));
    out.effects.push_back(e.size());
  }
  return out;
}

}  // namespace sweep
