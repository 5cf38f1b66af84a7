#include "sweep/plan.h"

#include <algorithm>

namespace sweep {

namespace {

bool kept(Keep keep, const Record& r) {
  const bool done = r.outcome == Outcome::done;
  switch (keep) {
    case Keep::none: return false;
    case Keep::done: return done;
    case Keep::done_or_queued: return done || r.queue == QueueState::pending || r.queue == QueueState::running;
  }
  return false;
}

}  // namespace

Plan plan_cases(std::size_t cases, const std::vector<Record>& records, Keep keep, std::size_t first,
                std::size_t how_many) {
  Plan plan;
  const std::size_t end = first + std::min(how_many, cases - std::min(first, cases));
  for (std::size_t i = first; i < end; ++i) {
    if (keep != Keep::none && kept(keep, records[i])) {
      ++plan.kept.total;
      count(plan.kept, records[i].outcome, records[i].queue);
    } else {
      plan.cases.push_back(i);
    }
  }
  return plan;
}

Plan plan_of_records(const CaseFile& file, Keep keep) {
  if (keep == Keep::none) return plan_cases(file.cases.size(), {}, keep);
  Plan plan;
  read_case_records_in_blocks(file, [&](std::size_t first, std::vector<Record>& records) {
    const Plan block = plan_cases(records.size(), records, keep);
    for (const std::size_t i : block.cases) plan.cases.push_back(first + i);
    for (int s = 0; s < kShownStates; ++s) plan.kept.counts[s] += block.kept.counts[s];
    plan.kept.total += block.kept.total;
  });
  return plan;
}

}  // namespace sweep
