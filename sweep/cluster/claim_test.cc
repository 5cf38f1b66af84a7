#include "sweep/cluster/claim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "tests/harness/harness.h"

namespace {

using namespace sweep;

#ifndef _WIN32
// Tasks racing for the cases: each case is claimed exactly once, and the
// tasks' files tell which task took it. (Tasks of a sweep run on posix
// only, where a rename is atomic.)
TEST(Claim, EachCaseGoesToOneTask) {
  const std::string dir = harness::join(harness::make_scratch_dir(), "claims");
  ASSERT_TRUE(start_claims(dir));
  constexpr std::size_t kCases = 3000, kTasks = 8;
  std::vector<std::vector<std::size_t>> taken(kTasks);
  std::vector<Claim> last(kTasks);
  std::vector<std::thread> tasks;
  for (std::size_t t = 0; t < kTasks; ++t)
    tasks.emplace_back([&, t] {
      Claimer claimer{dir, t, kCases};
      std::size_t index = 0;
      while ((last[t] = claim_next(claimer, index)) == Claim::claimed) taken[t].push_back(index);
    });
  for (std::thread& t : tasks) t.join();

  std::vector<std::uint32_t> by(kCases, kUnclaimed);
  for (std::size_t t = 0; t < kTasks; ++t) {
    EXPECT_EQ(last[t], Claim::none_left) << t;
    EXPECT_TRUE(std::is_sorted(taken[t].begin(), taken[t].end())) << t;
    for (const std::size_t i : taken[t]) {
      ASSERT_LT(i, kCases);
      EXPECT_EQ(by[i], kUnclaimed) << "case " << i << " claimed twice";
      by[i] = std::uint32_t(t);
    }
  }
  EXPECT_EQ(std::count(by.begin(), by.end(), kUnclaimed), 0);
  EXPECT_EQ(read_claims(dir, kCases), by);

  // A later task finds nothing left.
  Claimer late{dir, kTasks, kCases};
  std::size_t index = 0;
  EXPECT_EQ(claim_next(late, index), Claim::none_left);
}
#endif

TEST(Claim, UnstartedOrTornClaims) {
  const std::string dir = harness::join(harness::make_scratch_dir(), "claims");
  Claimer claimer{dir, 0, 5};
  std::size_t index = 0;
  EXPECT_EQ(claim_next(claimer, index), Claim::failed);
  // A folder made for a job that was refused goes again.
  ASSERT_TRUE(start_claims(dir));
  remove_claims(dir);
  EXPECT_FALSE(harness::exists(dir));
  ASSERT_TRUE(start_claims(dir));
  ASSERT_EQ(claim_next(claimer, index), Claim::claimed);
  EXPECT_EQ(index, 0u);
  // A task that died as it wrote its file, and one that names cases beyond
  // the submission's.
  harness::write_file(harness::join(dir, "task-3"), "1\n4\n9\n2");
  const std::vector<std::uint32_t> expected{0, 3, kUnclaimed, kUnclaimed, 3};
  EXPECT_EQ(read_claims(dir, 5), expected);
}

}  // namespace
