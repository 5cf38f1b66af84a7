// A Latin hypercube: each range cut into n equal strata, and every stratum
// of every range holds one case, at a random place within it. The strata of
// each range are dealt to the cases by a shuffle of its own.
#include <cstdint>
#include <memory>
#include <vector>

#include "sweep/study/sample_designs.h"
#include "sweep/study/seeded_draws.h"

namespace sweep {

bool lhs_design(const DesignSize& size, Design& design, std::string* err) {
  if (!count_cases("lhs", size.n, 1, size.most, design.count, err)) return false;
  const std::size_t n = size.n, d = size.names.size();
  // strata[j * n + k]: the stratum of range j that case k lies in.
  const auto strata = std::make_shared<std::vector<std::uint32_t>>(n * d);
  for (std::size_t j = 0; j < d; ++j) {
    std::uint32_t* s = strata->data() + j * n;
    for (std::size_t k = 0; k < n; ++k) s[k] = std::uint32_t(k);
    for (std::size_t k = n; k > 1; --k) std::swap(s[k - 1], s[below(draw(size.seed, 2 * j, k), k)]);
  }
  design.point = [strata, n, d, seed = size.seed](std::size_t k, DesignPoint& p) {
    p.u.resize(d);
    // The place within the stratum on 32 bits: the sum with the stratum's
    // number stays exact, below the next stratum.
    for (std::size_t j = 0; j < d; ++j)
      p.u[j] = (double((*strata)[j * n + k]) + double(draw(seed, 2 * j + 1, k) >> 32) * 0x1p-32) / double(n);
  };
  return true;
}

}  // namespace sweep
