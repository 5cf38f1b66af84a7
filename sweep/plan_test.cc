// The plan of a sweep from records in memory: which cases each command
// runs, a task's block of them, and the records read a block at a time.
#include "sweep/plan.h"

#include <gtest/gtest.h>

namespace sweep {
namespace {

// A case's outcome, or the queue state of a submitted one without its
// record yet.
struct State {
  Outcome outcome = Outcome::not_run;
  QueueState queue = QueueState::none;
  State(Outcome o) : outcome(o) {}
  State(QueueState q) : queue(q) {}
};

std::vector<CaseView> views_of(const std::vector<State>& states) {
  std::vector<CaseView> views(states.size());
  for (std::size_t i = 0; i < states.size(); ++i) {
    views[i].record.outcome = states[i].outcome;
    views[i].queue = states[i].queue;
  }
  return views;
}

std::size_t count_of(const Tally& tally, QueueState queue) {
  return tally.counts[shown_state(Outcome::not_run, queue)];
}

const std::vector<State> kOutcomes = {Outcome::done,         Outcome::failed,  QueueState::pending,
                                      QueueState::running,   Outcome::not_run, Outcome::changed,
                                      QueueState::lost,      Outcome::done};

TEST(Plan, WhatEachCommandKeeps) {
  const struct {
    const char* name;
    Keep keep;
    std::vector<std::size_t> cases;
    std::size_t done, pending, running;
  } rows[] = {
      {"all", Keep::none, {0, 1, 2, 3, 4, 5, 6, 7}, 0, 0, 0},
      {"run", Keep::done, {1, 2, 3, 4, 5, 6}, 2, 0, 0},
      {"submit", Keep::done_or_queued, {1, 4, 5, 6}, 2, 1, 1},
  };
  const std::vector<CaseView> records = views_of(kOutcomes);
  for (const auto& row : rows) {
    const Plan plan = plan_cases(records.size(), records, row.keep);
    EXPECT_EQ(plan.cases, row.cases) << row.name;
    EXPECT_EQ(plan.kept.total, row.done + row.pending + row.running) << row.name;
    EXPECT_EQ(count_of(plan.kept, Outcome::done), row.done) << row.name;
    EXPECT_EQ(count_of(plan.kept, QueueState::pending), row.pending) << row.name;
    EXPECT_EQ(count_of(plan.kept, QueueState::running), row.running) << row.name;
  }
  // Keep::none reads no record: there may be none.
  EXPECT_EQ(plan_cases(3, {}, Keep::none).cases, (std::vector<std::size_t>{0, 1, 2}));
}

// A task's block: from first on, how_many at most, cut at the end of the
// cases; one past the end is none.
TEST(Plan, ABlockOfTheCases) {
  const struct {
    std::size_t first, how_many;
    std::vector<std::size_t> none, done;  // the plan for Keep::none and Keep::done
    std::size_t kept;                     // the done cases of the block, kept by Keep::done
  } rows[] = {
      {0, SIZE_MAX, {0, 1, 2, 3, 4, 5, 6, 7}, {1, 2, 3, 4, 5, 6}, 2},
      {2, 3, {2, 3, 4}, {2, 3, 4}, 0},
      {6, 5, {6, 7}, {6}, 1},
      {7, 1, {7}, {}, 1},
      {8, 1, {}, {}, 0},
      {100, SIZE_MAX, {}, {}, 0},
      {3, 0, {}, {}, 0},
  };
  const std::vector<CaseView> records = views_of(kOutcomes);
  for (const auto& row : rows) {
    EXPECT_EQ(plan_cases(records.size(), {}, Keep::none, row.first, row.how_many).cases, row.none)
        << row.first << " " << row.how_many;
    const Plan done = plan_cases(records.size(), records, Keep::done, row.first, row.how_many);
    EXPECT_EQ(done.cases, row.done) << row.first << " " << row.how_many;
    EXPECT_EQ(done.kept.total, row.kept) << row.first << " " << row.how_many;
  }
}

// Views read a block at a time plan as one: each block's cases from its
// first on, the kept ones counted over all blocks.
TEST(Plan, RecordsReadInBlocks) {
  const std::vector<std::vector<State>> blocks = {
      {Outcome::done, Outcome::failed, Outcome::done},
      {Outcome::not_run, Outcome::done},
      {},
      {QueueState::pending},
  };
  const ViewBlocks read = [&](const ViewBlock& take) {
    for (const auto& outcomes : blocks) {
      std::vector<CaseView> views = views_of(outcomes);
      take(views);
    }
  };
  const Plan run = plan_of_blocks(read, Keep::done);
  EXPECT_EQ(run.cases, (std::vector<std::size_t>{1, 3, 5}));
  EXPECT_EQ(run.kept.total, 3u);
  EXPECT_EQ(count_of(run.kept, Outcome::done), 3u);
  const Plan submit = plan_of_blocks(read, Keep::done_or_queued);
  EXPECT_EQ(submit.cases, (std::vector<std::size_t>{1, 3}));
  EXPECT_EQ(submit.kept.total, 4u);
  EXPECT_EQ(count_of(submit.kept, QueueState::pending), 1u);
}

}  // namespace
}  // namespace sweep
