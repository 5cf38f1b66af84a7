// Slurm's job script.
#include "sweep/slurm/slurm_job.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Compares the job script as exact text, because sbatch and bash both read it and one wrong quote
// changes a path. The tests start from one job whose paths hold a quote, a percent sign, a dollar
// sign and blanks, and change only the fields they are about.
sweep::JobScript odd_job() {
  sweep::JobScript job;
  job.case_file = "/w/it's 50% $(x)/study one.txt";
  job.sweep_folder = "/w/it's 50% $(x)/study one.txt.sweep";
  job.share_file = job.sweep_folder + "/job.share";
  job.ksweep = "/opt/k o/xeq/ksweep";
  job.korva = "/opt/k o/xeq/korva";
  job.tasks = 8;
  job.jobs = 2;
  job.scheduler = "slurm";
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
            "/tasks=8 /jobs=2 '/korva=/opt/k o/xeq/korva' /scheduler=slurm\n");

  // With 8 tasks the indexes stay 0-7 and the limit follows as %3; it bounds how many run at once,
  // not how many there are. The claim word ends the task's command line.
  job.limit = 3;
  job.claim = true;
  ASSERT_TRUE(sweep::job_script_text(job, text));
  EXPECT_NE(text.find("\n#SBATCH --array=0-7%3\n"), std::string::npos);
  EXPECT_NE(text.find(" '/korva=/opt/k o/xeq/korva' /scheduler=slurm /claim\n"), std::string::npos);
}

TEST(SlurmJob, FolderSlurmCannotNameIsRefused) {
  for (const char* folder : {"/w/back\\slash", "/w/line\nbreak", "/w/cr\r"}) {
    sweep::JobScript job = odd_job();
    // The share file keeps its path in the earlier folder, so the refusal comes from the sweep
    // folder alone.
    job.sweep_folder = folder;
    std::string text = "untouched";
    EXPECT_FALSE(sweep::job_script_text(job, text)) << folder;
  }
}

}  // namespace
