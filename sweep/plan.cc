/*
 * Splits the cases of a sweep into those to run, listed by index, and those kept by their state,
 * only counted. plan_cases decides over one span of views, plan_of_blocks calls it for each block
 * and adds up the results, and plan_of_records feeds that with views made from the records.
 */
#include "sweep/plan.h"

#include <algorithm>

namespace sweep {

namespace {

bool kept(Keep keep, const CaseView& v) {
  const bool done = v.record.outcome == Outcome::done;
  switch (keep) {
    case Keep::none: return false;
    case Keep::done: return done;
    case Keep::done_or_queued: return done || v.queue == QueueState::pending || v.queue == QueueState::running;
  }
  return false;
}

}  // namespace

Plan plan_cases(std::size_t cases, std::span<const CaseView> views, Keep keep, std::size_t first,
                std::size_t how_many) {
  Plan plan;
  // Clamped so that the sum cannot overflow when how_many is SIZE_MAX. With 8 cases, first 6 and
  // how_many 5 end at 6 + 2 = 8; first 100 ends at 100 + 0, so the loop is empty.
  const std::size_t end = first + std::min(how_many, cases - std::min(first, cases));
  for (std::size_t i = first; i < end; ++i) {
    // Keep::none reads no view: there may be none.
    if (keep != Keep::none && kept(keep, views[i])) {
      ++plan.kept.total;
      count(plan.kept, views[i].record.outcome, views[i].queue);
    } else {
      plan.cases.push_back(i);
    }
  }
  return plan;
}

Plan plan_of_records(const CaseFile& file, Keep keep) {
  if (keep == Keep::none) return plan_cases(file.cases.size(), {}, keep);
  std::string no_states;  // the records alone: nothing to ask
  return plan_of_blocks([&](const ViewBlock& take) { for_each_case(file, ViewSettings{}, take, &no_states); }, keep);
}

Plan plan_of_blocks(const ViewBlocks& blocks, Keep keep) {
  Plan plan;
  std::size_t first = 0;
  blocks([&](std::span<CaseView> views) {
    const Plan block = plan_cases(views.size(), views, keep);
    // Indexes within a block start at 0: after blocks of 3 and 2 views, index 0 is case 5.
    for (const std::size_t i : block.cases) plan.cases.push_back(first + i);
    for (int s = 0; s < kShownStates; ++s) plan.kept.counts[s] += block.kept.counts[s];
    plan.kept.total += block.kept.total;
    first += views.size();
  });
  return plan;
}

}  // namespace sweep
