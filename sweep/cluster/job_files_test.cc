// What a submission keeps in the sweep folder: the share file and the job
// file read back as written.
#include "sweep/cluster/job_files.h"

#include <gtest/gtest.h>

#include "sweep/start_cases.h"
#include "tests/harness/harness.h"

namespace sweep {
namespace {

TEST(JobFiles, ShareFileKeepsTheSubmittedCasesAsTheyWere) {
  CaseFile file;
  file.path = "/s/study.txt";
  file.folders = {{"/s", "."}, {"/s/odd\tdir\\x", "odd\tdir\\x"}};
  append_case(file, {Case{1, 0, "a"}, join_words({"a", "/batch"})});
  append_case(file, {Case{3, 1, "r &%x%"}, join_words({"in", "r &%x%", "/qsub=a\"b"})});
  append_case(file, {Case{4, 1, "c"}, "c"});
  CaseFile share;
  ASSERT_TRUE(parse_share(share_text(file, {1, 2}), "/s/study.txt", share));
  EXPECT_EQ(share.path, "/s/study.txt");
  ASSERT_EQ(share.cases.size(), 2u);
  ASSERT_EQ(share.folders.size(), 1u);  // only the folders of its cases
  EXPECT_EQ(share.folders[0].path, file.folders[1].path);
  EXPECT_EQ(share.folders[0].shown, file.folders[1].shown);
  for (std::size_t i = 0; i < 2; ++i) {
    const Case& want = file.cases[i + 1];
    EXPECT_EQ(share.cases[i].line, want.line);
    EXPECT_EQ(share.cases[i].folder, 0u);
    EXPECT_EQ(share.cases[i].runid, want.runid);  // as korva derives it from the words
    EXPECT_EQ(words_of(share, share.cases[i]), words_of(file, want));
  }
  EXPECT_FALSE(parse_share("ksweep record\t1\n", "/s/study.txt", share));
  EXPECT_FALSE(parse_share("ksweep share\t1\n1\t/s\n", "/s/study.txt", share));
}

// A study whose chains go on past failures: the share keeps what a task
// needs to halve a step or start from the nearest case, also for a chain
// resubmitted part way. Here chain a of a1 (done) a2 (failed) and the case
// a2h1 that halved a2's step (failed), and chain b, are in the file; a2 and
// a2h1 are submitted again.
TEST(JobFiles, ShareFileKeepsTheChainsOfItsCases) {
  CaseFile file;
  file.path = "/s/study.txt";
  file.folders = {{"/s", "."}};
  file.chain = ChainRule{1, "T", true, 2, "/s/t.inp"};
  append_case(file, {Case{.line = 2, .folder = 0, .runid = "a1", .params = "T=300"}, "a1"});
  append_case(file, {Case{.line = 3, .folder = 0, .runid = "a2", .params = "T=400", .start = 0}, "a2 a1 a2"});
  append_case(file, {Case{.line = 4, .folder = 0, .runid = "b1", .params = "T=300"}, "b1"});
  append_case(file, {Case{.line = 2, .folder = 0, .runid = "a2h1", .params = "T=350", .start = 0, .added = true},
                     "a2h1 a1 a2h1"});
  const std::vector<std::size_t> submitted_cases = chain_order(file, {1, 3});
  EXPECT_EQ(submitted_cases, (std::vector<std::size_t>{1, 3}));
  const std::string text = share_text(file, submitted_cases);
  CaseFile share;
  std::size_t submitted = 0;
  ASSERT_TRUE(parse_share(text, file.path, share, &submitted));
  EXPECT_EQ(submitted, 2u);
  EXPECT_EQ(share.chain.name, "T");
  EXPECT_TRUE(share.chain.nearest);
  EXPECT_EQ(share.chain.halve, 2);
  EXPECT_EQ(share.chain.template_path, "/s/t.inp");
  // The submitted cases, then a1 of their chain, not b1; each linked to
  // its start, a2 and a2h1 one chain (claimed whole).
  std::vector<std::string> cases;
  for (const Case& c : share.cases)
    cases.push_back(c.runid + " " + c.params + (c.added ? " added" : "") + " from " +
                    (c.start == kNoStart ? "-" : share.cases[c.start].runid));
  EXPECT_EQ(cases, (std::vector<std::string>{"a2 T=400 from a1", "a2h1 T=350 added from a1", "a1 T=300 from -"}));
  EXPECT_EQ(chain_ends(share, submitted), (std::vector<std::size_t>{2, 2}));
  // Status reads the submitted cases alone.
  ASSERT_TRUE(parse_share(text, file.path, share));
  EXPECT_EQ(share.cases.size(), 2u);
  EXPECT_EQ(share_text(share, {0, 1}), text.substr(0, text.find("start\t")));
  // A chain line that does nothing, or after the cases, is no share's.
  for (const char* bad : {"chain\tT\t0\t0\t\n", "chain\tT\t1\t21\t\n", "2\t/s\t.\ta1\nchain\tT\t1\t0\t\n"})
    EXPECT_FALSE(parse_share(std::string("ksweep share\t1\n") + bad, file.path, share)) << bad;
}

TEST(JobFiles, JobsAreReadBackOldestFirst) {
  const std::string dir = harness::make_scratch_dir();
  harness::make_dir(jobs_folder(dir));
  EXPECT_TRUE(read_jobs(dir).empty());
  const SubmittedJob later{90, 8, 1700000100, "b.share", true, "gridengine", true},
      earlier{120, 3, 1700000000, "a\tb.share"};
  ASSERT_TRUE(write_job(dir, later));
  ASSERT_TRUE(write_job(dir, earlier));
  harness::write_file(harness::join(jobs_folder(dir), "7.job"), "not a job\n");
  const std::vector<SubmittedJob> jobs = read_jobs(dir);
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(job_text(jobs[0]), job_text(earlier));
  EXPECT_EQ(job_text(jobs[1]), job_text(later));
  EXPECT_TRUE(jobs[1].claimed);
  EXPECT_FALSE(jobs[0].claimed);
  EXPECT_EQ(jobs[1].scheduler, "gridengine");
  EXPECT_TRUE(jobs[1].cancelled);
  EXPECT_EQ(jobs[0].scheduler, "slurm");
  EXPECT_FALSE(jobs[0].cancelled);
  // A job file written before the scheduler was kept is Slurm's.
  SubmittedJob old;
  ASSERT_TRUE(parse_job("ksweep job\t1\njob\t5\ntasks\t2\nsubmitted\t1\nshare\tx.share\n", old));
  EXPECT_EQ(old.scheduler, "slurm");
}

}  // namespace
}  // namespace sweep
