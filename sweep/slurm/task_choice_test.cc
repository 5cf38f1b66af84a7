/*
 * Checks the way from scontrol's text and sbatch's words to a task count, with one sample of three
 * partitions for both tests. The first test checks the parsing alone; the second runs each table
 * row through job_request, offered_cpus and default_task_count in turn.
 */
#include "sweep/slurm/task_choice.h"

#include <gtest/gtest.h>

namespace {

using sweep::JobRequest;
using sweep::Partition;

// As scontrol shows them, cut short.
constexpr const char* kPartitions =
    "PartitionName=test AllowGroups=ALL Default=YES QoS=N/A MaxCPUsPerNode=UNLIMITED Nodes=vm State=UP "
    "TotalCPUs=15 TotalNodes=1 TRES=cpu=15,mem=1000M,node=1,billing=15\n"
    "PartitionName=small AllowGroups=ALL Default=NO MaxCPUsPerNode=6 Nodes=vm,vn State=UP TotalCPUs=40 "
    "TotalNodes=2\n"
    "PartitionName=big Default=NO MaxCPUsPerNode=UNLIMITED TotalCPUs=640 TotalNodes=10\n";

TEST(TaskChoice, Partitions) {
  std::vector<Partition> partitions;
  ASSERT_TRUE(sweep::parse_partitions(kPartitions, partitions));
  ASSERT_EQ(partitions.size(), 3u);
  EXPECT_EQ(partitions[0].name, "test");
  EXPECT_TRUE(partitions[0].is_default);
  // MaxCPUsPerNode=UNLIMITED is no number, so TotalCPUs stands.
  EXPECT_EQ(partitions[0].cpus, 15u);
  EXPECT_FALSE(partitions[1].is_default);
  EXPECT_EQ(partitions[1].cpus, 12u);  // two nodes of at most 6
  EXPECT_EQ(partitions[2].cpus, 640u);
  // This line has a name but no TotalCPUs, which fails the whole parse.
  EXPECT_FALSE(sweep::parse_partitions("PartitionName=x Default=YES\n", partitions));
  // Empty output is no failure, and the vector used before must come back empty.
  EXPECT_TRUE(sweep::parse_partitions("", partitions));
  EXPECT_TRUE(partitions.empty());
}

// The sbatch words in each form sbatch takes, over its input variables.
TEST(TaskChoice, TasksFromThePartitionsCpus) {
  std::vector<Partition> partitions;
  ASSERT_TRUE(sweep::parse_partitions(kPartitions, partitions));
  // Each row's tasks follow from the sample: "-psmall -c7" gives 12 / 7 = 1, and the variables
  // "big" and "8" give 640 / 8 = 80. An unknown partition offers 0 CPUs and still gets one task;
  // "x" as a CPU count leaves 1 per task, hence 15.
  const struct {
    std::vector<std::string> words;
    std::string env_partition, env_cpus;
    std::size_t cases, tasks;
  } table[] = {
      {{}, "", "", 1000, 15},
      {{}, "", "", 4, 4},
      {{"--time=5", "--partition=small"}, "", "", 1000, 12},
      {{"-p", "small", "--cpus-per-task", "5"}, "", "", 1000, 2},
      {{"-psmall", "-c7"}, "", "", 1000, 1},
      {{"-c", "16"}, "", "", 1000, 1},
      {{"--cpus-per-task=4"}, "", "", 1000, 3},
      {{"--partition=small,big"}, "", "", 1000, 640},
      {{}, "big", "8", 1000, 80},
      {{"--partition=test"}, "big", "", 1000, 15},
      {{"--partition=nosuch"}, "", "", 1000, 1},
      {{"--cpus-per-task=x"}, "", "", 1000, 15},
  };
  for (const auto& t : table) {
    const JobRequest request = sweep::job_request(t.words, t.env_partition, t.env_cpus);
    EXPECT_EQ(sweep::default_task_count(t.cases, sweep::offered_cpus(partitions, request), request), t.tasks)
        << (t.words.empty() ? t.env_partition : t.words[0]);
  }
}

}  // namespace
