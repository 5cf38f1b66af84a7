// The cases that first-order and total Sobol indices need: for each block,
// a point A and a point B (the two halves of one point of a Sobol sequence
// in twice the dimensions, as the reference estimators take them), and for
// each range i the point A with coordinate i from B. A block is k + 2
// cases, marked B:A, B:B and B:AB1 ... B:ABk (B the block from 1).
#include <string>
#include <vector>

#include "sweep/study/sample_designs.h"

namespace sweep {

bool saltelli_design(const DesignSize& size, Design& design, std::string* err) {
  const std::size_t d = size.names.size();
  if (2 * d > sobol_most_dimensions()) {
    *err = "saltelli takes at most " + std::to_string(sobol_most_dimensions() / 2) + " ranges";
    return false;
  }
  if (!count_cases("saltelli", size.n, d + 2, size.most, design.count, err)) return false;
  const auto points = sobol_points(2 * d);
  design.point = [points, d](std::size_t k, DesignPoint& p) {
    const std::size_t block = k / (d + 2), which = k % (d + 2);
    std::vector<double> ab(2 * d);
    points(block, ab.data());
    const double* a = ab.data();
    const double* b = a + d;
    const std::string number = std::to_string(block + 1);
    if (which == 1) {
      p.u.assign(b, b + d);
      p.mark = number + ":B";
      return;
    }
    p.u.assign(a, a + d);
    if (which == 0) {
      p.mark = number + ":A";
      return;
    }
    p.u[which - 2] = b[which - 2];
    p.mark = number + ":AB" + std::to_string(which - 1);
  };
  return true;
}

}  // namespace sweep
