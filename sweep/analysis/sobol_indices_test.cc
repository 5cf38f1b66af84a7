/*
 * Checks the estimator against a function whose indices are known, then the cases that have none.
 * The blocks come from a seeded generator, so each run sees the same design, and a call with the
 * same size and seed rebuilds the same blocks.
 */
#include "sweep/analysis/sobol_indices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace sweep {
namespace {

constexpr double kPi = 3.14159265358979323846;

double ishigami(const double x[3]) {
  return std::sin(x[0]) + 7 * std::sin(x[1]) * std::sin(x[1]) + 0.1 * std::pow(x[2], 4) * std::sin(x[0]);
}

// Blocks of a Saltelli design on random base points over [-pi, pi]^3.
std::vector<SaltelliBlock> ishigami_blocks(std::size_t n, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  // The top 53 bits over 2^53 give a double in [0, 1), stretched to [-pi, pi). Done by hand
  // because the standard fixes the engine's sequence but not that of its distributions.
  const auto uniform = [&] { return (double(random() >> 11) / 9007199254740992.0 * 2 - 1) * kPi; };
  std::vector<SaltelliBlock> blocks(n);
  for (SaltelliBlock& b : blocks) {
    double a[3], bb[3];
    for (double& v : a) v = uniform();
    for (double& v : bb) v = uniform();
    b.a = ishigami(a);
    b.b = ishigami(bb);
    for (int i = 0; i < 3; ++i) {
      double ab[3] = {a[0], a[1], a[2]};
      // A fresh copy of a for each input, so that only input i comes from the second point.
      ab[i] = bb[i];
      b.ab.push_back(ishigami(ab));
    }
  }
  return blocks;
}

// The Ishigami function's indices are known in closed form (a = 7, b = 0.1).
TEST(SobolIndices, Ishigami) {
  // x3 acts only through its product with sin(x1), hence a first-order index of 0 beside a total
  // of 0.2437.
  const double first[3] = {0.3139, 0.4424, 0}, total[3] = {0.5576, 0.4424, 0.2437};
  const SobolIndices s = sobol_indices(ishigami_blocks(1 << 15, 7), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(s.first[i].value, first[i], 0.03) << "S1 of x" << i + 1;
    EXPECT_NEAR(s.total[i].value, total[i], 0.03) << "ST of x" << i + 1;
    for (const Estimate& e : {s.first[i], s.total[i]}) {
      EXPECT_LT(e.low, e.value);
      EXPECT_GT(e.high, e.value);
      EXPECT_LT(e.high - e.low, 0.1);
    }
  }
  // Fewer blocks give wider intervals, and the same blocks the same ones.
  const SobolIndices few = sobol_indices(ishigami_blocks(1 << 9, 7), 3), again = sobol_indices(ishigami_blocks(1 << 9, 7), 3);
  // 512 blocks against 32768 are 64 times fewer, so the intervals should be about 8 times as wide.
  for (int i = 0; i < 3; ++i) {
    EXPECT_GT(few.first[i].high - few.first[i].low, s.first[i].high - s.first[i].low);
    EXPECT_EQ(few.total[i].low, again.total[i].low);
  }
}

TEST(SobolIndices, NoneWithoutBlocksOrVariance) {
  const std::vector<SaltelliBlock> one = ishigami_blocks(1, 1);
  // Ten equal outputs pass the check on the number of blocks and reach the one on the variance;
  // the single block stops at the first.
  const std::vector<SaltelliBlock> flat(10, SaltelliBlock{2, 2, {2, 2, 2}});
  for (const auto* blocks : {&one, &flat}) {
    const SobolIndices s = sobol_indices(*blocks, 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isnan(s.first[i].value) && std::isnan(s.total[i].value));
  }
}

}  // namespace
}  // namespace sweep
