/*
 * Turns the outputs of a Saltelli design's blocks into first-order and total indices per input,
 * each with a bootstrap interval. One estimator serves both steps: over every block once for the
 * reported values, then over blocks drawn with replacement, whose spread sets the interval's
 * width. The generator's state runs on from draw to draw, so the intervals depend on the order of
 * the draws.
 */
#include "sweep/analysis/sobol_indices.h"

#include <algorithm>
#include <cmath>

namespace sweep {

namespace {

// SplitMix64: a small generator whose sequence is fixed by its seed alone,
// the same on every compiler and library.
std::uint64_t next_random(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

// The indices of the blocks picked (each index once per time picked).
void estimate(const std::vector<SaltelliBlock>& blocks, const std::vector<std::size_t>& picked, std::size_t inputs,
              std::vector<double>& first, std::vector<double>& total) {
  const double n = double(picked.size());
  double mean = 0;
  for (const std::size_t j : picked) mean += blocks[j].a + blocks[j].b;
  mean /= 2 * n;
  double variance = 0;
  for (const std::size_t j : picked)
    variance += (blocks[j].a - mean) * (blocks[j].a - mean) + (blocks[j].b - mean) * (blocks[j].b - mean);
  variance /= 2 * n;
  first.assign(inputs, kNone);
  total.assign(inputs, kNone);
  // Negated so that a NaN variance returns here too, with every index still kNone; zero would be a
  // divisor below.
  if (!(variance > 0)) return;
  for (std::size_t i = 0; i < inputs; ++i) {
    double s = 0, t = 0;
    for (const std::size_t j : picked) {
      // Centred, so that the products carry no offset of the output's mean.
      const double a = blocks[j].a - mean, b = blocks[j].b - mean, ab = blocks[j].ab[i] - mean;
      // Blocks (a, b) of (1, -1), (1, 1), (-1, 1), (-1, -1) with ab = b have mean 0 and variance
      // 1: s = 4 and t = 8 over n = 4 make both indices 1. An input without effect has ab = a and
      // adds nothing.
      s += b * (ab - a);
      t += (a - ab) * (a - ab);
    }
    first[i] = s / n / variance;
    total[i] = 0.5 * t / n / variance;
  }
}

}  // namespace

SobolIndices sobol_indices(const std::vector<SaltelliBlock>& blocks, std::size_t inputs) {
  SobolIndices out;
  out.first.assign(inputs, Estimate{});
  out.total.assign(inputs, Estimate{});
  if (blocks.size() < 2) return out;
  std::vector<std::size_t> picked(blocks.size());
  for (std::size_t j = 0; j < picked.size(); ++j) picked[j] = j;
  std::vector<double> first, total;
  estimate(blocks, picked, inputs, first, total);
  std::vector<double> sum_s(inputs, 0), sq_s(inputs, 0), sum_t(inputs, 0), sq_t(inputs, 0);
  std::vector<double> s, t;
  std::uint64_t state = kBootstrapSeed;
  int counted = 0;
  for (int r = 0; r < kBootstrapResamples; ++r) {
    // As many draws as blocks, repeats allowed: a block keeps its a, b and ab together.
    for (std::size_t& j : picked) j = std::size_t(next_random(state) % blocks.size());
    estimate(blocks, picked, inputs, s, t);
    if (std::isnan(s[0])) continue;  // a resample of one output alone
    ++counted;
    for (std::size_t i = 0; i < inputs; ++i)
      sum_s[i] += s[i], sq_s[i] += s[i] * s[i], sum_t[i] += t[i], sq_t[i] += t[i] * t[i];
  }
  // Centred on the estimate from all blocks, not on the resamples' mean. Resampled values 0.4 and
  // 0.6 have sum 1 and squares 0.52: sd = sqrt(0.02), about 0.141. The max keeps a rounding error
  // below zero out of the root.
  const auto with_interval = [&](double value, double sum, double squares) {
    Estimate e;
    e.value = value;
    if (std::isnan(value) || counted < 2) return e;
    const double mean = sum / counted;
    const double sd = std::sqrt(std::max(0.0, (squares - counted * mean * mean) / (counted - 1)));
    e.low = value - kZ95 * sd;
    e.high = value + kZ95 * sd;
    return e;
  };
  for (std::size_t i = 0; i < inputs; ++i) {
    out.first[i] = with_interval(first[i], sum_s[i], sq_s[i]);
    out.total[i] = with_interval(total[i], sum_t[i], sq_t[i]);
  }
  return out;
}

}  // namespace sweep
