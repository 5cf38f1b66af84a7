// Points drawn at random, each coordinate on its own: case k is the same
// for any /n, so that more cases keep the ones before.
#include "sweep/study/sample_designs.h"
#include "sweep/study/seeded_draws.h"

namespace sweep {

bool random_design(const DesignSize& size, Design& design, std::string* err) {
  if (!count_cases("random", size.n, 1, size.most, design.count, err)) return false;
  design.point = [seed = size.seed, d = size.names.size()](std::size_t k, DesignPoint& p) {
    p.u.resize(d);
    for (std::size_t j = 0; j < d; ++j) p.u[j] = unit_of(draw(seed, j, k));
  };
  return true;
}

}  // namespace sweep
