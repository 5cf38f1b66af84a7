// Dealing cases to array tasks, and the job script's text.
#include "sweep/slurm/slurm_job.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SlurmJob, TaskCountIsOnePerCaseWithinMaxArraySize) {
  struct Case {
    std::size_t cases, requested, max_array, tasks;
  } table[] = {
      {50, 0, 1001, 50},      // one task per case by default
      {100000, 0, 1001, 1001},  // never beyond MaxArraySize
      {20, 8, 1001, 8},       // /tasks=
      {5, 8, 1001, 5},        // never more tasks than cases
      {20, 0, 8, 8},
      {0, 0, 8, 0},
      {3, 0, 0, 0},           // MaxArraySize=0: the cluster takes no arrays
  };
  for (const Case& c : table)
    EXPECT_EQ(sweep::array_task_count(c.cases, c.requested, c.max_array), c.tasks)
        << c.cases << " cases, " << c.requested << " asked, MaxArraySize " << c.max_array;
}

TEST(SlurmJob, SharesCoverEveryCaseOnceInOrderAndDifferByAtMostOne) {
  for (const auto& [cases, tasks] : std::vector<std::pair<std::size_t, std::size_t>>{
           {20, 8}, {8, 8}, {7, 3}, {100000, 1001}, {1, 1}, {3, 5}}) {
    std::size_t next = 0, smallest = cases, largest = 0;
    for (std::size_t t = 0; t < tasks; ++t) {
      const sweep::Share share = sweep::task_share(cases, tasks, t);
      EXPECT_EQ(share.first, next) << cases << "/" << tasks << " task " << t;
      for (std::size_t i = share.first; i < share.first + share.count; ++i)
        ASSERT_EQ(sweep::task_of_case(cases, tasks, i), t) << cases << "/" << tasks << " case " << i;
      next = share.first + share.count;
      smallest = std::min(smallest, share.count);
      largest = std::max(largest, share.count);
    }
    EXPECT_EQ(next, cases) << cases << "/" << tasks;
    EXPECT_LE(largest - smallest, 1u) << cases << "/" << tasks;
  }
  EXPECT_EQ(sweep::task_share(20, 8, 8).count, 0u);  // no such task
  EXPECT_EQ(sweep::task_share(20, 0, 0).count, 0u);
}

TEST(SlurmJob, BashQuoteAndJobName) {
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
  for (const auto& q : quotes) EXPECT_EQ(sweep::bash_quote(q.word), q.quoted) << q.word;

  EXPECT_EQ(sweep::job_name_of("/studies/cooler/study.txt"), "study.txt");
  EXPECT_EQ(sweep::job_name_of("/s/it's a 50% \"case\" file"), "it_s_a_50___case__file");
  EXPECT_EQ(sweep::job_name_of("plain-1_2+3"), "plain-1_2+3");
  EXPECT_EQ(sweep::job_name_of("/s/"), "ksweep");
}

sweep::JobScript odd_job() {
  sweep::JobScript job;
  job.case_file = "/w/it's 50% $(x)/study one.txt";
  job.sweep_folder = "/w/it's 50% $(x)/study one.txt.sweep";
  job.share_file = job.sweep_folder + "/job.share";
  job.ksweep = "/opt/k o/xeq/ksweep";
  job.korva = "/opt/k o/xeq/korva";
  job.tasks = 8;
  job.jobs = 2;
  return job;
}

TEST(SlurmJob, ScriptNamesEverythingQuoted) {
  sweep::JobScript job = odd_job();
  std::string text;
  ASSERT_TRUE(sweep::job_script_text(job, text));
  EXPECT_EQ(text,
            "#!/bin/bash\n"
            "#SBATCH --job-name=study_one.txt\n"
            "#SBATCH --array=0-7\n"
            "#SBATCH --output='/w/it'\\''s 50%% $(x)/study one.txt.sweep/slurm-%A_%a.out'\n"
            "#SBATCH --error='/w/it'\\''s 50%% $(x)/study one.txt.sweep/slurm-%A_%a.err'\n"
            "# One task of the sweep: its share of the cases, run by the installation\n"
            "# that submitted them (the nodes see it at the same paths).\n"
            "exec '/opt/k o/xeq/ksweep' task '/w/it'\\''s 50% $(x)/study one.txt' "
            "'/w/it'\\''s 50% $(x)/study one.txt.sweep/job.share' \"$SLURM_ARRAY_JOB_ID\" \"$SLURM_ARRAY_TASK_ID\" "
            "/tasks=8 /jobs=2 '/korva=/opt/k o/xeq/korva'\n");

  job.limit = 3;
  job.claim = true;
  ASSERT_TRUE(sweep::job_script_text(job, text));
  EXPECT_NE(text.find("\n#SBATCH --array=0-7%3\n"), std::string::npos);
  EXPECT_NE(text.find(" '/korva=/opt/k o/xeq/korva' /claim\n"), std::string::npos);
}

TEST(SlurmJob, FolderSlurmCannotNameIsRefused) {
  for (const char* folder : {"/w/back\\slash", "/w/line\nbreak", "/w/cr\r"}) {
    sweep::JobScript job = odd_job();
    job.sweep_folder = folder;
    std::string text = "untouched";
    EXPECT_FALSE(sweep::job_script_text(job, text)) << folder;
  }
}

}  // namespace
