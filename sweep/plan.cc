#include "sweep/plan.h"

#include <algorithm>

namespace sweep {

namespace {

bool kept(Keep keep, Outcome o) {
  switch (keep) {
    case Keep::none: return false;
    case Keep::done: return o == Outcome::done;
    case Keep::done_or_queued: return o == Outcome::done || o == Outcome::pending || o == Outcome::running;
  }
  return false;
}

}  // namespace

Plan plan_cases(std::size_t cases, const std::vector<Record>& records, Keep keep, std::size_t first,
                std::size_t how_many) {
  Plan plan;
  const std::size_t end = first + std::min(how_many, cases - std::min(first, cases));
  for (std::size_t i = first; i < end; ++i) {
    const Outcome o = keep == Keep::none ? Outcome::not_run : records[i].outcome;
    if (kept(keep, o)) {
      ++plan.kept.total;
      count(plan.kept, o);
    } else {
      plan.cases.push_back(i);
    }
  }
  return plan;
}

}  // namespace sweep
