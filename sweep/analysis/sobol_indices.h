// Sobol's first-order and total indices from the blocks of a Saltelli
// design: in block j the output at base points A_j and B_j, and at AB_ij,
// A_j with input i taken from B_j. First order by Saltelli (2010), total
// by Jansen (1999), each over the variance of the A and B outputs, with
// the interval of a bootstrap over the blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sweep/analysis/estimate.h"

namespace sweep {

struct SaltelliBlock {
  double a = 0, b = 0;
  std::vector<double> ab;  // per input
};

struct SobolIndices {
  std::vector<Estimate> first, total;  // per input
};

// The resamples of the bootstrap, and the seed of the blocks it draws, so
// that an analysis gives the same intervals on every machine.
constexpr int kBootstrapResamples = 1000;
constexpr std::uint64_t kBootstrapSeed = 20100101;

// The indices of the complete blocks given: estimate +- 1.96 times the
// standard deviation of the resampled estimates. NaN with fewer than two
// blocks or no variance.
SobolIndices sobol_indices(const std::vector<SaltelliBlock>& blocks, std::size_t inputs);

}  // namespace sweep
