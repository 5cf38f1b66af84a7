// A figure of the analysis: its estimate and the ends of its 95 %
// interval, NaN for none.
#pragma once

#include <limits>

namespace sweep {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

struct Estimate {
  double value = kNone;
  double low = kNone;
  double high = kNone;
};

// The normal quantile of a two-sided 95 % interval.
constexpr double kZ95 = 1.959963984540054;

}  // namespace sweep
