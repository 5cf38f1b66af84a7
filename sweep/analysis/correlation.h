// Rank correlations: Spearman's between an input and an output, and the
// partial rank correlation (PRCC) of each input with the output, the other
// inputs held, each with its interval by Fisher's z.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "sweep/analysis/estimate.h"

namespace sweep {

// The ranks of values, from 1, ties given the mean of the ranks they span.
std::vector<double> ranks(std::span<const double> values);

// Pearson's correlation of a and b (of one length); NaN when either is
// constant or there are fewer than two.
double pearson(std::span<const double> a, std::span<const double> b);

// Spearman's rank correlation of x and y with its interval.
Estimate spearman(std::span<const double> x, std::span<const double> y);

// The PRCC of each input column with y (columns and y of one length), and
// its interval: the correlation of the ranks of input i and of y once the
// ranks of the other inputs are regressed out of both. NaN for an input
// when the ranks leave it nothing (a constant or dependent input) or there
// are too few cases.
std::vector<Estimate> partial_rank_correlations(const std::vector<std::vector<double>>& inputs,
                                                std::span<const double> y);

// The same of inputs and y already ranked (ranks).
std::vector<Estimate> partial_correlations(const std::vector<std::vector<double>>& ranked, std::span<const double> y);

// The interval of a correlation r of n cases with controlled variables
// held, by Fisher's z (standard error 1 / sqrt(n - 3 - controlled)).
Estimate fisher_interval(double r, std::size_t n, std::size_t controlled);

}  // namespace sweep
