// The plan of a sweep: which of its cases run, for run, for a task of a
// submitted sweep and for submit alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "sweep/case_view.h"

namespace sweep {

// The cases whose record keeps them from running again.
enum class Keep {
  none,            // every case runs (/all, and a task runs its whole share)
  done,            // run: what is done stays done
  done_or_queued,  // submit: ... and what is queued already waits
};

struct Plan {
  std::vector<std::size_t> cases;  // indexes in the case file, in its order
  Tally kept;                      // the cases kept from running, by outcome
};

// The cases from first on (how_many of them at most) that keep does not keep;
// views are the cases' views, in the order of the file (not read for
// Keep::none, and may then be empty).
Plan plan_cases(std::size_t cases, std::span<const CaseView> views, Keep keep, std::size_t first = 0,
                std::size_t how_many = SIZE_MAX);

// The same for every case of the file, its records read a block at a time
// (none for Keep::none), so that a large study never holds them all; a
// case whose record is changed (current_record.h) runs again.
Plan plan_of_records(const CaseFile& file, Keep keep);
// The same for the views that blocks gives take a block at a time, in the
// order of the file, as for_each_case does.
using ViewBlocks = std::function<void(const ViewBlock& take)>;
Plan plan_of_blocks(const ViewBlocks& blocks, Keep keep);

}  // namespace sweep
