// One at a time about the centre: the centre of every range, then each
// range on its own at L levels spread evenly from LOW to HIGH, the others
// at their centre. A level at the centre itself is the centre case, and
// not made again.
#include <memory>
#include <utility>
#include <vector>

#include "sweep/study/sample_designs.h"

namespace sweep {

namespace {

constexpr int kOatLevels = 2;
constexpr int kMostLevels = 1000;

}  // namespace

bool oat_design(const DesignSize& size, Design& design, std::string* err) {
  const int levels = size.levels ? size.levels : kOatLevels;
  if (levels < 2 || levels > kMostLevels) {
    *err = "oat needs /levels from 2 to " + std::to_string(kMostLevels);
    return false;
  }
  const std::size_t d = size.names.size();
  // (range, level from 1) of each case after the centre.
  const auto moves = std::make_shared<std::vector<std::pair<std::size_t, int>>>();
  for (std::size_t j = 0; j < d; ++j)
    for (int l = 1; l <= levels; ++l)
      if (2 * (l - 1) != levels - 1) moves->emplace_back(j, l);
  if (moves->size() + 1 > size.most) {
    *err = "oat of " + std::to_string(levels) + " levels makes more than " + std::to_string(size.most) + " cases";
    return false;
  }
  design.count = moves->size() + 1;
  design.levels = levels;
  design.point = [moves, names = size.names, levels](std::size_t k, DesignPoint& p) {
    p.u.assign(names.size(), 0.5);
    if (k == 0) {
      p.mark = "centre";
      return;
    }
    const auto [j, l] = (*moves)[k - 1];
    p.u[j] = double(l - 1) / double(levels - 1);
    p.mark = names[j] + ":" + std::to_string(l);
  };
  return true;
}

}  // namespace sweep
