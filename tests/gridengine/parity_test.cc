// The same study, unchanged, submitted to the Slurm test cluster and to the
// Grid Engine test cell: the same records and the same status.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/harness/cluster_study.h"
#include "tests/harness/site.h"
#include "tests/harness/sweep_study.h"

namespace {

using cluster_study::StudyCase;
using harness::join;
using sweep_study::Row;

TEST(Clusters, TheSameStudyGivesTheSameRecordsAndStatus) {
  ASSERT_TRUE(cluster_study::use_gridengine_cell());
  const std::string root = harness::make_scratch_dir("ClusterParity");
  cluster_study::install_site(root);

  const std::vector<StudyCase> cases{
      {"a", "done1", {"print one", harness::kFinished}},
      {"a", "failing", {"cod KORCOD=8\\n"}},
      {"b c", "done2", {"print two", harness::kFinished}},
      {"b c", "done3", {harness::kFinished}}};
  const char* const schedulers[] = {"slurm", "gridengine"};
  std::map<std::string, std::map<std::string, Row>> rows;
  std::map<std::string, std::string> status, table;
  for (const char* scheduler : schedulers) {
    const std::string dir = join(root, scheduler);
    harness::make_dir(dir);
    cluster_study::write_study(dir, "study.txt", cases);
    const harness::ProcessResult r = harness::run_program(
        harness::ksweep_exe(),
        {"submit", "study.txt", "/scheduler=" + std::string(scheduler), "/tasks=2", "/wait", "/retries=1",
         "/retry-wait=0"},
        dir);
    EXPECT_EQ(r.status, 1) << scheduler << ": " << r.out << r.err;
    rows[scheduler] = cluster_study::status_of(dir, "study.txt");
    status[scheduler] = harness::run_program(harness::ksweep_exe(), {"status", "study.txt"}, dir).out;
  }
  // What differs by nature: when and where a case ran, and its job.
  for (auto& [scheduler, by_case] : rows)
    for (auto& [name, row] : by_case)
      for (const char* column : {"start", "wall", "host", "job"}) row.erase(column);
  EXPECT_EQ(rows["slurm"].size(), cases.size());
  EXPECT_EQ(rows["slurm"], rows["gridengine"]);
  EXPECT_EQ(status["slurm"], status["gridengine"]);
  harness::clear_registry();
}

}  // namespace
