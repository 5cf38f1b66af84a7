// Which inputs drive failure, as Monte Carlo filtering finds it: how far
// an input's values among the cases not done lie from those among the
// cases done (the Kolmogorov-Smirnov distance of the two), and the range
// of the input where the failures gather.
#pragma once

#include <span>

namespace sweep {

// The greatest difference of the two samples' empirical distribution
// functions: 0 for samples alike, 1 for samples apart. 0 when either is
// empty.
double ks_distance(std::span<const double> a, std::span<const double> b);

// The range [low, high] of an input's values (ends at values of cases)
// where the share of the failures inside most exceeds the share of the
// cases done inside, and those two shares.
struct FailureRegion {
  double low = 0, high = 0;
  double failed_share = 0, done_share = 0;
};
// False when there are no failures.
bool failure_region(std::span<const double> done, std::span<const double> failed, FailureRegion& region);

}  // namespace sweep
