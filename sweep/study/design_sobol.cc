// The Sobol sequence from Boost.Random's direction numbers (the Joe-Kuo
// set), as data rather than numbers typed in here.
#include <boost/random/sobol.hpp>
#include <memory>

#include "sweep/study/sample_designs.h"

namespace sweep {

namespace {

// 32 bits a coordinate: every point of the first 2^32 is exact, and each
// coordinate is an exact double.
using SobolEngine = boost::random::sobol_engine<std::uint32_t, 32>;

}  // namespace

std::size_t sobol_most_dimensions() { return boost::random::default_sobol_table::max_dimension; }

std::function<void(std::size_t k, double* u)> sobol_points(std::size_t dimensions) {
  // The engine's state moves by each point read; one engine for the study,
  // set at point k for each case.
  const auto engine = std::make_shared<SobolEngine>(dimensions);
  return [engine, dimensions](std::size_t k, double* u) {
    engine->seed(std::uint32_t(k));
    for (std::size_t j = 0; j < dimensions; ++j) u[j] = double((*engine)()) * 0x1p-32;
  };
}

bool sobol_design(const DesignSize& size, Design& design, std::string* err) {
  if (size.names.size() > sobol_most_dimensions()) {
    *err = "sobol takes at most " + std::to_string(sobol_most_dimensions()) + " ranges";
    return false;
  }
  if (!count_cases("sobol", size.n, 1, size.most, design.count, err)) return false;
  const auto points = sobol_points(size.names.size());
  design.point = [points, d = size.names.size()](std::size_t k, DesignPoint& p) {
    p.u.resize(d);
    points(k, p.u.data());
  };
  return true;
}

}  // namespace sweep
