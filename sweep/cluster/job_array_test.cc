// Dealing cases to array tasks, and the words of a job script.
#include "sweep/cluster/job_array.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The rows let the cases, the request and the limit be the smallest in turn. The last two pin that
// the count may be 0, which submit_cases answers with an error.
TEST(JobArray, TaskCountIsOnePerCaseWithinTheSchedulersLimit) {
  struct Case {
    std::size_t cases, requested, max_array, tasks;
  } table[] = {
      {50, 0, 1001, 50},      // one task per case by default
      {100000, 0, 1001, 1001},  // never beyond the scheduler's limit
      {20, 8, 1001, 8},       // /tasks=
      {5, 8, 1001, 5},        // never more tasks than cases
      {20, 0, 8, 8},
      {0, 0, 8, 0},
      {3, 0, 0, 0},           // a limit of 0: the cluster takes no arrays
  };
  for (const Case& c : table)
    EXPECT_EQ(sweep::array_task_count(c.cases, c.requested, c.max_array), c.tasks)
        << c.cases << " cases, " << c.requested << " asked, the scheduler's limit " << c.max_array;
}

// Each block must start where the one before ended, and the last must end at the number of cases;
// together these rule out gaps and overlaps. The pairs cover an even split (8 over 8), a remainder
// (20 over 8) and more tasks than cases (3 over 5), where the last two blocks are empty.
TEST(JobArray, SharesCoverEveryCaseOnceInOrderAndDifferByAtMostOne) {
  for (const auto& [cases, tasks] : std::vector<std::pair<std::size_t, std::size_t>>{
           {20, 8}, {8, 8}, {7, 3}, {100000, 1001}, {1, 1}, {3, 5}}) {
    // smallest starts at the highest size a block can have and largest at the lowest, so the first
    // block sets both.
    std::size_t next = 0, smallest = cases, largest = 0;
    for (std::size_t t = 0; t < tasks; ++t) {
      const sweep::Share share = sweep::task_share(cases, tasks, t);
      EXPECT_EQ(share.first, next) << cases << "/" << tasks << " task " << t;
      // Checks that task_of_case undoes task_share for each index. An ASSERT stops at the first
      // mismatch, which matters with 100000 cases.
      for (std::size_t i = share.first; i < share.first + share.count; ++i)
        ASSERT_EQ(sweep::task_of_case(cases, tasks, i), t) << cases << "/" << tasks << " case " << i;
      next = share.first + share.count;
      smallest = std::min(smallest, share.count);
      largest = std::max(largest, share.count);
    }
    EXPECT_EQ(next, cases) << cases << "/" << tasks;
    EXPECT_LE(largest - smallest, 1u) << cases << "/" << tasks;
  }
  // A task index past the end and an array of no tasks both give an empty share, the second
  // without dividing by 0.
  EXPECT_EQ(sweep::task_share(20, 8, 8).count, 0u);  // no such task
  EXPECT_EQ(sweep::task_share(20, 0, 0).count, 0u);
}

TEST(JobArray, BashQuoteAndJobName) {
  const struct {
    const char* word;
    const char* quoted;
  } quotes[] = {
      {"", "''"},
      {"plain", "'plain'"},
      {"it's", "'it'\\''s'"},
      {"a b $(x) `y` \"z\" & % \\ !", "'a b $(x) `y` \"z\" & % \\ !'"},
      {"''", "''\\'''\\'''"},
  };
  // The expected texts carry C++ escapes too, so the third one reads 'it'\''s' in the shell. An
  // empty word must become '' or the shell would drop the argument.
  for (const auto& q : quotes) EXPECT_EQ(sweep::bash_quote(q.word), q.quoted) << q.word;

  EXPECT_EQ(sweep::job_name_of("/studies/cooler/study.txt"), "study.txt");
  // The %, the space and the double quote after 50 each become one underscore, hence three in a
  // row: replaced characters are not merged.
  EXPECT_EQ(sweep::job_name_of("/s/it's a 50% \"case\" file"), "it_s_a_50___case__file");
  EXPECT_EQ(sweep::job_name_of("plain-1_2+3"), "plain-1_2+3");
  // A path that ends in a slash leaves no file name, so the fallback name is used.
  EXPECT_EQ(sweep::job_name_of("/s/"), "ksweep");
}

}  // namespace
