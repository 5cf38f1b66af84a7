// Reading scontrol's and squeue's answers, in the forms Slurm 22.05 prints.
#include "sweep/slurm/slurm_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Ids = std::vector<std::size_t>;

// Feeds the parsers literal answers of the tools, so no Slurm is needed to run these tests. Each
// parser gets forms it must read and broken ones it must refuse, as a wrongly read state would
// decide wrongly whether a case counts as lost. Here the key with a trailing X checks that keys
// are compared whole, and the broken texts lack a key, hold no number or pass the ceiling, the
// last one by more digits than 64 bits hold.
TEST(SlurmState, ClusterLimits) {
  const std::string config =
      "Configuration data as of 2026-12-22T07:51:00\n"
      "AccountingStorageType   = accounting_storage/none\n"
      "KillOnBadExit           = 0\n"
      "KillWait                = 2 sec\n"
      "MaxArraySize            = 8\n"
      "MaxArraySizeX           = 99\n";
  sweep::ClusterLimits limits;
  ASSERT_TRUE(sweep::parse_cluster_limits(config, limits));
  EXPECT_EQ(limits.max_array_size, 8u);
  EXPECT_EQ(limits.kill_wait, 2);

  for (const std::string& broken : {
           std::string("KillWait = 30 sec\n"),                             // no MaxArraySize
           std::string("MaxArraySize = 1001\n"),                           // no KillWait
           std::string("KillWait = 30 sec\nMaxArraySize = (null)\n"),      // not a number
           std::string("KillWait = 30 sec\nMaxArraySize = 4000002\n"),     // beyond Slurm's own
           std::string("KillWait = 30 sec\nMaxArraySize = 99999999999999999999999\n"),
       })
    EXPECT_FALSE(sweep::parse_cluster_limits(broken, limits)) << broken;
}

// The refused texts sit on the edges of the grammar: an empty item after a comma, a missing end of
// a range, a range that runs backwards, a percent sign without a number, and 4000001, the first
// index past the largest allowed.
TEST(SlurmState, TaskIds) {
  const struct {
    const char* text;
    Ids ids;
  } good[] = {
      {"7", {7}},
      {"0-3", {0, 1, 2, 3}},
      {"2-5%2", {2, 3, 4, 5}},
      {"1,3,8-9", {1, 3, 8, 9}},
      {"[0-2]", {0, 1, 2}},
      {"[4-5%1]", {4, 5}},
  };
  for (const auto& g : good) {
    // A fresh vector for each text, so that no ids of an earlier one can make the comparison pass.
    Ids ids;
    EXPECT_TRUE(sweep::parse_task_ids(g.text, ids)) << g.text;
    EXPECT_EQ(ids, g.ids) << g.text;
  }
  for (const char* bad : {"", "N/A", "3-1", "1,", "-2", "1-", "2%", "x", "4000001", "0-4000001", "1 2"}) {
    Ids ids;
    EXPECT_FALSE(sweep::parse_task_ids(bad, ids)) << bad;
  }
}

// The third line has a reason with a blank in it, which must come back whole because it is the
// last field.
TEST(SlurmState, SqueueLinesPerTask) {
  std::vector<sweep::TaskState> tasks;
  ASSERT_TRUE(sweep::parse_squeue("423 2 PENDING JobArrayTaskLimit\n"
                                  "423 1 RUNNING None\n"
                                  "430 0 PENDING ReqNodeNotAvail, UnavailableNodes:vm\n",
                                  tasks));
  ASSERT_EQ(tasks.size(), 3u);
  EXPECT_EQ(tasks[0].job, 423);
  EXPECT_EQ(tasks[0].task, 2u);
  EXPECT_EQ(tasks[0].state, "PENDING");
  EXPECT_EQ(tasks[0].reason, "JobArrayTaskLimit");
  EXPECT_EQ(tasks[1].state, "RUNNING");
  EXPECT_EQ(tasks[2].reason, "ReqNodeNotAvail, UnavailableNodes:vm");

  // An empty answer is a success with no tasks, not a failure, and it also clears the three tasks
  // read before.
  ASSERT_TRUE(sweep::parse_squeue("", tasks));  // nothing queued any more
  EXPECT_TRUE(tasks.empty());
  // In turn: an index that is no number, too few fields, a job id that is no number, and a line
  // that ends at the state with no reason after it.
  for (const char* bad : {"423 N/A RUNNING None\n", "423 1\n", "x 1 RUNNING None\n", "423 1 RUNNING\n"})
    EXPECT_FALSE(sweep::parse_squeue(bad, tasks)) << bad;

  // Several jobs go into one argument, joined by commas, so one run of squeue covers them all.
  const std::vector<std::string> args = sweep::squeue_arguments({423, 430});
  EXPECT_NE(std::find(args.begin(), args.end(), "--jobs=423,430"), args.end());
}

TEST(SlurmState, ShowJobRecords) {
  // Two ended tasks, one timed out, one cancelled, and the record of the
  // tasks never started; the job name holds what looks like a field.
  const std::string out =
      "JobId=436 ArrayJobId=435 ArrayTaskId=0 JobName=x JobState=RUNNING UserId=root(0) GroupId=root(0) "
      "MCS_label=N/A Priority=4294901758 Nice=0 Account=(null) QOS=(null) JobState=TIMEOUT Reason=TimeLimit "
      "Dependency=(null) ExitCode=0:9 Command=/w/a JobState=B.sh StdOut=/w/o\n"
      "JobId=437 ArrayJobId=435 ArrayTaskId=1 JobName=s UserId=root(0) GroupId=root(0) JobState=CANCELLED "
      "Reason=None ExitCode=0:9\n"
      "JobId=435 ArrayJobId=435 ArrayTaskId=2-4%2 JobName=s UserId=root(0) GroupId=root(0) JobState=CANCELLED "
      "Reason=None\n";
  std::vector<sweep::TaskState> tasks;
  ASSERT_TRUE(sweep::parse_show_job(out, tasks));
  // Three records give five tasks: one each from the first two and three from "2-4%2".
  ASSERT_EQ(tasks.size(), 5u);
  EXPECT_EQ(tasks[0].job, 435);
  EXPECT_EQ(tasks[0].task, 0u);
  // The RUNNING inside the job name comes before UserId and is skipped, and the JobState in the
  // command comes after the real one, so the first match behind the name is right.
  EXPECT_EQ(tasks[0].state, "TIMEOUT");
  EXPECT_EQ(tasks[0].reason, "TimeLimit");
  EXPECT_EQ(tasks[1].task, 1u);
  EXPECT_EQ(tasks[1].state, "CANCELLED");
  // Tasks 2 to 4 stand at positions 2 to 4 of the result, so i serves as both.
  for (std::size_t i = 2; i < 5; ++i) {
    EXPECT_EQ(tasks[i].task, i);
    EXPECT_EQ(tasks[i].state, "CANCELLED");
  }
  // The first record has no array fields, the second no JobState; either one fails the whole
  // answer.
  for (const char* bad : {"JobId=5 JobName=plain UserId=0 JobState=RUNNING Reason=None\n",  // no array
                          "JobId=5 ArrayJobId=5 ArrayTaskId=0 JobName=a UserId=0 Reason=None\n"})
    EXPECT_FALSE(sweep::parse_show_job(bad, tasks)) << bad;
  EXPECT_EQ(sweep::show_job_arguments(435), (std::vector<std::string>{"show", "job", "--oneliner", "435"}));
}

// Running out of memory and a cancel count as the task's own end, although Slurm reports them, so
// neither is taken for lost.
TEST(SlurmState, LostToTheClusterOnly) {
  for (const char* state : {"NODE_FAIL", "PREEMPTED", "TIMEOUT", ""})
    EXPECT_TRUE(sweep::lost_to_the_cluster(state)) << state;
  for (const char* state : {"FAILED", "COMPLETED", "CANCELLED", "OUT_OF_MEMORY"})
    EXPECT_FALSE(sweep::lost_to_the_cluster(state)) << state;
}

}  // namespace
