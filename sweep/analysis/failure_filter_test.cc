#include "sweep/analysis/failure_filter.h"

#include <gtest/gtest.h>

#include <vector>

namespace sweep {
namespace {

// The region is where failures gather against the cases done; its ends
// are values of failed cases, and the shares are those inside it.
TEST(FailureRegion, WhereFailuresGather) {
  struct Row {
    const char* name;
    std::vector<double> done, failed;
    double low, high, failed_share, done_share;
  };
  const Row rows[] = {
      {"above a threshold", {-3, -2, -1, 0, 1, 1.9}, {2.1, 2.5, 3}, 2.1, 3, 1, 0},
      {"a band inside", {0, 1, 2, 6, 7, 8}, {3, 4, 5}, 3, 5, 1, 0},
      {"most, with a stray failure", {1, 2, 3, 4, 5, 6, 7, 8}, {0.5, 8.5, 9, 9.5}, 8.5, 9.5, 0.75, 0},
      {"a value both done and failed", {1, 2, 3}, {3, 3, 4}, 3, 4, 1, 1.0 / 3},
      {"nothing done", {}, {1, 2}, 1, 2, 1, 0},
  };
  for (const Row& row : rows) {
    FailureRegion r;
    ASSERT_TRUE(failure_region(row.done, row.failed, r)) << row.name;
    EXPECT_EQ(r.low, row.low) << row.name;
    EXPECT_EQ(r.high, row.high) << row.name;
    EXPECT_DOUBLE_EQ(r.failed_share, row.failed_share) << row.name;
    EXPECT_DOUBLE_EQ(r.done_share, row.done_share) << row.name;
  }
  FailureRegion none;
  EXPECT_FALSE(failure_region(std::vector<double>{1, 2}, std::vector<double>{}, none));
}

}  // namespace
}  // namespace sweep
