#include "sweep/analysis/morris.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "sweep/analysis/design.h"

namespace sweep {
namespace {

// Trajectories over the ranges: from a point on the grid of levels, each
// input in turn moved by delta (up, or down where up leaves the range).
std::vector<MorrisPoint> trajectories(const std::vector<Range>& ranges, int count, int levels,
                                      double (*f)(const std::vector<double>&)) {
  std::mt19937_64 random(5);
  const double delta = double(levels) / (2.0 * (levels - 1));
  std::vector<MorrisPoint> points;
  for (int t = 1; t <= count; ++t) {
    std::vector<double> u(ranges.size());
    for (double& v : u) v = double(random() % std::uint64_t(levels / 2)) / (levels - 1);
    for (std::size_t p = 0; p <= ranges.size(); ++p) {
      if (p > 0) u[p - 1] += u[p - 1] + delta <= 1 ? delta : -delta;
      std::vector<double> x;
      for (std::size_t i = 0; i < ranges.size(); ++i) {
        const Range& r = ranges[i];
        x.push_back(r.kind == Range::log ? r.low * std::pow(r.high / r.low, u[i]) : r.low + u[i] * (r.high - r.low));
      }
      MorrisPoint point{t, int(p), {}, f(x)};
      for (std::size_t i = 0; i < ranges.size(); ++i) point.unit.push_back(unit_position(ranges[i], x[i]));
      points.push_back(point);
    }
  }
  // Any order: the effects follow the marks.
  std::shuffle(points.begin(), points.end(), random);
  return points;
}

double linear(const std::vector<double>& x) { return 3 * x[0] - 2 * x[1] + 0.5 * x[2] + 4; }

// On a linear function each effect is the coefficient times the range,
// with no spread.
TEST(Morris, LinearGivesCoefficientTimesRange) {
  const std::vector<Range> ranges = {{"a", Range::uniform, 0, 10}, {"b", Range::uniform, -1, 1}, {"c", Range::uniform, 100, 300}};
  const MorrisEffects m = morris_effects(trajectories(ranges, 12, 4, linear), 3);
  const double want[3] = {3 * 10, -2 * 2, 0.5 * 200};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(m.mu_star[i], std::fabs(want[i]), 1e-9) << i;
    EXPECT_NEAR(m.mu[i], want[i], 1e-9) << i;
    EXPECT_NEAR(m.sigma[i], 0, 1e-9) << i;
    EXPECT_EQ(m.effects[i], 12u);
    EXPECT_EQ(m.steps[i], 12u);
  }
}

double product(const std::vector<double>& x) { return x[0] * x[1]; }

// A log range measures its steps on the log scale; an interaction spreads
// the effects; a point without an output loses the two steps beside it.
TEST(Morris, LogRangesSpreadAndMissingPoints) {
  const std::vector<Range> ranges = {{"k", Range::log, 1, 100}, {"m", Range::uniform, 0, 1}};
  std::vector<MorrisPoint> points = trajectories(ranges, 20, 4, [](const std::vector<double>& x) {
    return std::log10(x[0]) * 2 + x[1];
  });
  MorrisEffects m = morris_effects(points, 2);
  EXPECT_NEAR(m.mu[0], 4, 1e-9);  // log10 spans 2 over the range
  EXPECT_NEAR(m.mu[1], 1, 1e-9);
  for (MorrisPoint& p : points)
    if (p.trajectory == 3 && p.point == 1) p.y = kNone;
  m = morris_effects(points, 2);
  EXPECT_EQ(m.effects[0] + m.effects[1], 38u);
  EXPECT_EQ(m.steps[0] + m.steps[1], 40u);

  const MorrisEffects spread = morris_effects(trajectories({{"p", Range::uniform, 0, 1}, {"q", Range::uniform, 0, 1}}, 20, 4, product), 2);
  EXPECT_GT(spread.sigma[0], 0.1);
}

}  // namespace
}  // namespace sweep
