/*
 * Turns samples into correlation estimates with 95 % intervals. Values pass through ranks and
 * pearson, and fisher_interval wraps the coefficient in an Estimate; for partial correlations a
 * matrix of pearson results is inverted in between. NaN stands for no answer along the whole path,
 * so a constant column yields an empty Estimate and no error.
 */
#include "sweep/analysis/correlation.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace sweep {

// Sorts indices, not values, so that each rank can be written back at its value's own position.
// The values must hold no NaN, which would break the ordering std::sort needs.
std::vector<double> ranks(std::span<const double> values) {
  std::vector<std::size_t> order(values.size());
  std::iota(order.begin(), order.end(), std::size_t(0));
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
  std::vector<double> rank(values.size());
  for (std::size_t i = 0; i < order.size();) {
    std::size_t j = i + 1;
    while (j < order.size() && values[order[j]] == values[order[i]]) ++j;
    // For 10, 20, 20, 30 the tie has i = 1 and j = 3, so both get (1 + 3 + 1) / 2 = 2.5.
    const double mean = double(i + j + 1) / 2;  // of ranks i+1 .. j
    for (std::size_t t = i; t < j; ++t) rank[order[t]] = mean;
    i = j;
  }
  return rank;
}

double pearson(std::span<const double> a, std::span<const double> b) {
  const std::size_t n = a.size();
  if (n < 2 || b.size() != n) return kNone;
  double ma = 0, mb = 0;
  for (std::size_t i = 0; i < n; ++i) ma += a[i], mb += b[i];
  ma /= double(n), mb /= double(n);
  double sab = 0, saa = 0, sbb = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double da = a[i] - ma, db = b[i] - mb;
    sab += da * db, saa += da * da, sbb += db * db;
  }
  if (saa <= 0 || sbb <= 0) return kNone;
  // Rounding can carry the quotient just past 1 in size, hence the clamp.
  return std::clamp(sab / std::sqrt(saa * sbb), -1.0, 1.0);
}

Estimate fisher_interval(double r, std::size_t n, std::size_t controlled) {
  Estimate e;
  e.value = r;
  // With too few cases the value is kept and only the ends stay NaN. The test adds to 3 because
  // the unsigned n - 3 - controlled would wrap.
  if (std::isnan(r) || n <= 3 + controlled) return e;
  // atanh is infinite at 1 and -1, so the interval shrinks to the point r.
  if (std::fabs(r) >= 1) {
    e.low = e.high = r;
    return e;
  }
  // For r = 0.5, n = 28 and nothing controlled, se is 1 / 5 and the interval is about 0.16 to
  // 0.74.
  const double z = std::atanh(r), se = 1 / std::sqrt(double(n - 3 - controlled));
  e.low = std::tanh(z - kZ95 * se);
  e.high = std::tanh(z + kZ95 * se);
  return e;
}

Estimate spearman(std::span<const double> x, std::span<const double> y) {
  const std::vector<double> rx = ranks(x), ry = ranks(y);
  return fisher_interval(pearson(rx, ry), x.size(), 0);
}

namespace {

// The inverse of the symmetric matrix m (size n, row by row) by
// Gauss-Jordan elimination with partial pivoting; false when it is
// singular to working precision.
bool invert(std::vector<double> m, std::size_t n, std::vector<double>& inverse) {
  // The identity goes through the same row operations that reduce m, a private copy, to the
  // identity, and so ends as the inverse.
  inverse.assign(n * n, 0);
  for (std::size_t i = 0; i < n; ++i) inverse[i * n + i] = 1;
  for (std::size_t col = 0; col < n; ++col) {
    std::size_t pivot = col;
    for (std::size_t r = col + 1; r < n; ++r)
      if (std::fabs(m[r * n + col]) > std::fabs(m[pivot * n + col])) pivot = r;
    if (std::fabs(m[pivot * n + col]) < 1e-12) return false;
    for (std::size_t c = 0; c < n; ++c) {
      std::swap(m[col * n + c], m[pivot * n + c]);
      std::swap(inverse[col * n + c], inverse[pivot * n + c]);
    }
    const double p = m[col * n + col];
    for (std::size_t c = 0; c < n; ++c) m[col * n + c] /= p, inverse[col * n + c] /= p;
    for (std::size_t r = 0; r < n; ++r) {
      if (r == col) continue;
      const double f = m[r * n + col];
      if (f == 0) continue;
      for (std::size_t c = 0; c < n; ++c) m[r * n + c] -= f * m[col * n + c], inverse[r * n + c] -= f * inverse[col * n + c];
    }
  }
  return true;
}

}  // namespace

std::vector<Estimate> partial_rank_correlations(const std::vector<std::vector<double>>& inputs,
                                                std::span<const double> y) {
  std::vector<std::vector<double>> ranked;
  for (const std::vector<double>& x : inputs) ranked.push_back(ranks(x));
  return partial_correlations(ranked, ranks(y));
}

std::vector<Estimate> partial_correlations(const std::vector<std::vector<double>>& ranked, std::span<const double> y) {
  // The partial correlations of every pair, the rest held, are those of
  // the inverse P of the correlation matrix: -P_iy / sqrt(P_ii P_yy).
  const std::size_t k = ranked.size(), n = y.size(), size = k + 1;
  std::vector<std::span<const double>> r(ranked.begin(), ranked.end());
  // y goes last, so row and column k of the matrix belong to the output.
  r.push_back(y);
  std::vector<double> c(size * size, 1);
  bool constant = false;
  for (std::size_t i = 0; i < size; ++i)
    for (std::size_t j = i + 1; j < size; ++j) {
      const double rho = pearson(r[i], r[j]);
      // A NaN must be caught here, since it would pass the pivot test in invert: comparisons with
      // NaN are false.
      constant |= std::isnan(rho);
      c[i * size + j] = c[j * size + i] = rho;
    }
  std::vector<Estimate> prcc(k);
  std::vector<double> p;
  // With three inputs at least six cases are needed. The conditional keeps k - 1 from wrapping
  // when there are no inputs.
  if (constant || n <= 3 + (k ? k - 1 : 0) || !invert(c, size, p)) return prcc;
  for (std::size_t i = 0; i < k; ++i) {
    const double d = p[i * size + i] * p[k * size + k];
    const double rho = d > 0 ? std::clamp(-p[i * size + k] / std::sqrt(d), -1.0, 1.0) : kNone;
    prcc[i] = fisher_interval(rho, n, k - 1);
  }
  return prcc;
}

}  // namespace sweep
