// The Sobol sequence from Boost.Random's direction numbers (the Joe-Kuo
// set), as data rather than numbers typed in here.
#include <boost/random/sobol.hpp>
#include <cstdint>
#include <memory>
#include <vector>

#include "sweep/study/sample_designs.h"

namespace sweep {

namespace {

// 32 bits a coordinate: every point of the first 2^32 is exact, and each
// coordinate is an exact double.
using SobolEngine = boost::random::sobol_engine<std::uint32_t, 32>;

}  // namespace

std::size_t sobol_most_dimensions() { return boost::random::default_sobol_table::max_dimension; }

std::function<void(std::size_t k, double* u)> sobol_points(std::size_t dimensions) {
  // The engine's direction numbers, read once: its point k is the exclusive
  // or of the directions of the bits of k + 1's Gray code (as the engine
  // seeds itself), so a point is made from k alone, on any thread. Seeded
  // at 2^(b+1) - 2, whose next number 2^(b+1) - 1 has the Gray code 2^b,
  // the engine holds direction b.
  const auto directions = std::make_shared<std::vector<std::uint32_t>>(32 * dimensions);
  SobolEngine engine(dimensions);
  for (unsigned b = 0; b < 32; ++b) {
    engine.seed(std::uint32_t((std::uint64_t(2) << b) - 2));
    for (std::size_t j = 0; j < dimensions; ++j) (*directions)[b * dimensions + j] = engine();
  }
  return [directions, dimensions](std::size_t k, double* u) {
    const std::uint32_t gray = std::uint32_t(k + 1) ^ std::uint32_t((k + 1) >> 1);
    for (std::size_t j = 0; j < dimensions; ++j) {
      std::uint32_t x = 0;
      for (std::uint32_t bits = gray, b = 0; bits != 0; bits >>= 1, ++b)
        if (bits & 1) x ^= (*directions)[b * dimensions + j];
      u[j] = double(x) * 0x1p-32;
    }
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
