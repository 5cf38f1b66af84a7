// ksweep submit, status and cancel on the test Grid Engine cell (one queue
// of 8 slots), with the stand-in engine. The tests share one installation
// and registry.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/child.h"
#include "tests/harness/cluster_study.h"
#include "tests/harness/site.h"
#include "tests/harness/sweep_study.h"

namespace {

using cluster_study::processes_in;
using cluster_study::settled;
using cluster_study::status_of;
using cluster_study::StudyCase;
using cluster_study::write_study;
using harness::join;
using sweep_study::Row;

constexpr const char* kFailing = "cod KORCOD=8\\n";

struct Cell : ::testing::Environment {
  void SetUp() override {
    ASSERT_TRUE(cluster_study::use_gridengine_cell()) << "no test cell: tests/gridengine/cell.sh starts one";
    cluster_study::install_site(harness::make_scratch_dir("GridEngineSite"));
  }
  void TearDown() override { harness::clear_registry(); }
};
::testing::Environment* const cell = ::testing::AddGlobalTestEnvironment(new Cell);

class OnTheCell : public ::testing::Test {
 protected:
  void SetUp() override { dir = harness::make_scratch_dir(); }
  // A submit is Grid Engine's by its name: the test machine has Slurm's
  // client too.
  harness::ProcessResult ksweep(std::vector<std::string> args, const harness::EnvChanges& env = {}) const {
    if (args.size() > 1 && args[0] == "submit") args.insert(args.begin() + 2, "/scheduler=gridengine");
    return harness::run_program(harness::ksweep_exe(), args, dir, env);
  }
  std::string in_study(const std::string& name) const { return join(dir, name); }
  // The job id of a submit's first line, "Submitted job N: ...".
  static std::string job_of(const std::string& out) { return out.substr(14, out.find(':') - 14); }
  std::string dir;
};

// 20 cases in two folders, every seventh failing, on the tasks the queue's
// slots offer: every case runs once and is recorded by its task; a second
// submit, after the failing inputs are mended, runs only those.
TEST_F(OnTheCell, StudyOnTheCellAndResubmittingTheFailed) {
  std::vector<StudyCase> cases;
  std::set<std::string> failing;
  for (int i = 0; i < 20; ++i) {
    const std::string folder = i < 10 ? "a" : "b c", runid = "c" + std::to_string(i);
    const bool fails = i % 7 == 3;
    if (fails) failing.insert(folder + "/" + runid);
    cases.push_back({folder, runid, {"tally ../ran.txt " + runid, fails ? kFailing : harness::kFinished}});
  }
  write_study(dir, "study.txt", cases);

  const harness::ProcessResult first = ksweep({"submit", "study.txt", "/jobs=2", "/wait"});
  EXPECT_EQ(first.status, 1) << first.out << first.err;
  const std::vector<std::string> out = harness::lines_of(first.out);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0].rfind("Submitted job ", 0), 0u) << out[0];
  EXPECT_NE(out[0].find(": 20 cases in 8 tasks"), std::string::npos) << out[0];
  EXPECT_EQ(out.back(), "20 cases: 17 done, 3 failed");
  const std::string job = job_of(first.out);

  std::map<std::string, Row> rows = status_of(dir, "study.txt");
  ASSERT_EQ(rows.size(), 20u);
  for (const auto& [name, row] : rows) {
    EXPECT_EQ(row.at("outcome"), failing.count(name) ? "failed" : "done") << name;
    EXPECT_EQ(row.at("job"), job) << name;
  }
  std::vector<std::string> ran = harness::lines_of(harness::read_file(in_study("ran.txt")));
  std::sort(ran.begin(), ran.end());
  EXPECT_EQ(ran.size(), 20u);
  EXPECT_EQ(std::adjacent_find(ran.begin(), ran.end()), ran.end()) << "a case ran twice";
  // Each task's output file holds its lines; its empty error file is gone.
  EXPECT_TRUE(harness::exists(in_study("study.txt.sweep/gridengine-" + job + ".1.out")));
  EXPECT_FALSE(harness::exists(in_study("study.txt.sweep/gridengine-" + job + ".1.err")));

  harness::remove_tree(in_study("ran.txt"));
  for (const StudyCase& c : cases)
    harness::write_input(join(in_study(c.folder), c.runid + ".inp"), {"tally ../ran.txt " + c.runid, harness::kFinished});
  const harness::ProcessResult second = ksweep({"submit", "study.txt", "/wait"});
  EXPECT_EQ(second.status, 0) << second.out << second.err;
  EXPECT_NE(second.out.find(": 3 cases in 3 tasks"), std::string::npos) << second.out;
  ran = harness::lines_of(harness::read_file(in_study("ran.txt")));
  std::set<std::string> again;
  for (const StudyCase& c : cases)
    if (std::count(ran.begin(), ran.end(), c.runid)) again.insert(c.folder + "/" + c.runid);
  EXPECT_EQ(again, failing);
  EXPECT_EQ(ran.size(), failing.size());

  const harness::ProcessResult third = ksweep({"submit", "study.txt"});
  EXPECT_EQ(third.status, 0);
  EXPECT_EQ(third.out, "Nothing to submit: 20 cases: 20 done\n");
}

// A chain's failed step halved by its task, and halved further by a second
// submission that goes on from the cases of the first.
TEST_F(OnTheCell, HalvedStepsOnTheCell) {
  cluster_study::check_halved_chains(dir, [&](std::vector<std::string> args) { return ksweep(args); });
}

// -tc: one case per task, never more cases at once than /limit lets tasks
// run, and that many reached.
TEST_F(OnTheCell, LimitHolds) {
  const std::vector<StudyCase> cases = cluster_study::stamped_cases(6, 1500);
  write_study(dir, "pool.txt", cases);
  const harness::ProcessResult r = ksweep({"submit", "pool.txt", "/tasks=6", "/limit=2", "/wait"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(": 6 cases in 6 tasks"), std::string::npos) << r.out;
  EXPECT_EQ(cluster_study::most_at_once(dir, cases), 2);
}

// Three tasks of two cases: one case done, three running, two waiting in
// their tasks. After cancel the done one keeps its record, the running ones
// end interrupted or lost, the waiting ones lost as deleted (Grid Engine
// keeps nothing of an ended job: the job file says it was cancelled), and
// nothing of theirs runs on.
TEST_F(OnTheCell, CancelInTheMiddle) {
  const std::vector<StudyCase> cases = cluster_study::cancel_study();
  write_study(dir, "study.txt", cases);
  const harness::ProcessResult submit = ksweep({"submit", "study.txt", "/tasks=3"});
  ASSERT_EQ(submit.status, 0) << submit.out << submit.err;
  for (const char* folder : {"t0", "t1", "t2"})
    ASSERT_TRUE(harness::wait_for(join(in_study(folder), "started"))) << folder;

  std::map<std::string, Row> rows = status_of(dir, "study.txt");
  EXPECT_EQ(rows.at("t0/quick").at("outcome"), "done");
  for (const char* c : {"t0/s1", "t1/s2", "t1/w3", "t2/s4", "t2/w5"}) {
    EXPECT_EQ(rows.at(c).at("outcome"), "running") << c;
    const std::string state = rows.at(c).at("scheduler");
    EXPECT_TRUE(state == "r" || state == "t") << c << ": " << state;  // t: its host has not told yet
  }

  const harness::ProcessResult cancel = ksweep({"cancel", "study.txt"});
  EXPECT_EQ(cancel.status, 0) << cancel.err;
  EXPECT_EQ(cancel.out, "Cancelled job " + job_of(submit.out) + "\n");
  ASSERT_TRUE(settled(dir, "study.txt", 60, rows));
  EXPECT_EQ(rows.at("t0/quick").at("outcome"), "done");
  for (const char* c : cluster_study::kCancelRunning) {
    const std::string outcome = rows.at(c).at("outcome");
    EXPECT_TRUE(outcome == "interrupted" || outcome == "lost") << c << ": " << outcome;
  }
  for (const char* c : cluster_study::kCancelWaiting) {
    EXPECT_EQ(rows.at(c).at("outcome"), "lost") << c;
    EXPECT_EQ(rows.at(c).at("scheduler"), "deleted") << c;
  }
  const std::string table = ksweep({"status", "study.txt"}).out;
  EXPECT_NE(table.find("lost (deleted)"), std::string::npos) << table;
  EXPECT_EQ(cluster_study::left_running(dir, cases), std::vector<std::string>{});
  EXPECT_EQ(ksweep({"cancel", "study.txt"}).out, "No job of this sweep is queued or running\n");
}

// A task killed in the middle of a case leaves that case lost with no
// state, and no other task takes it up; the other cases run once each.
TEST_F(OnTheCell, ATaskKilledInACaseLeavesItLost) {
  write_study(dir, "study.txt",
              {{".", "quick1", {"tally ran.txt quick1", harness::kFinished}},
               {".", "slow", {"tally ran.txt slow", "stamp started", "sleep 600000", harness::kFinished}},
               {".", "quick2", {"tally ran.txt quick2", harness::kFinished}}});
  const harness::ProcessResult submit = ksweep({"submit", "study.txt"});
  ASSERT_EQ(submit.status, 0) << submit.out << submit.err;
  ASSERT_TRUE(harness::wait_for(in_study("started")));
  ASSERT_TRUE(cluster_study::kill_task_of(dir, "slow"));

  std::map<std::string, Row> rows;
  ASSERT_TRUE(settled(dir, "study.txt", 60, rows)) << ksweep({"status", "study.txt"}).out;
  EXPECT_EQ(rows.at("./slow").at("outcome"), "lost");
  EXPECT_EQ(rows.at("./slow").at("scheduler"), "");
  EXPECT_NE(rows.at("./slow").at("why").find("Grid Engine task " + job_of(submit.out) + "."), std::string::npos)
      << rows.at("./slow").at("why");
  EXPECT_EQ(rows.at("./quick1").at("outcome"), "done");
  EXPECT_EQ(rows.at("./quick2").at("outcome"), "done");
  std::vector<std::string> ran = harness::lines_of(harness::read_file(in_study("ran.txt")));
  std::sort(ran.begin(), ran.end());
  EXPECT_EQ(ran, (std::vector<std::string>{"quick1", "quick2", "slow"}));
}

// qdel by hand in the middle of submit /wait with a retry: the lost case
// goes again as an array of just that one, and ends done.
TEST_F(OnTheCell, LostToAQdelGoAgain) {
  write_study(dir, "study.txt",
              {{".", "long", {"count long.n", "stamp started", "upto 1 sleep 600000", harness::kFinished}},
               {".", "after", {harness::kFinished}}});
  sweep_study::Background sweep;
  ASSERT_TRUE(sweep.start(dir, {"submit", "study.txt", "/scheduler=gridengine", "/tasks=1", "/wait", "/retries=1"}));
  ASSERT_TRUE(harness::wait_for(in_study("started")));
  const std::string first = harness::read_file(in_study("ksweep.out"));
  ASSERT_EQ(first.rfind("Submitted job ", 0), 0u) << first;
  platform::Captured qdel;
  ASSERT_TRUE(platform::run_capture("qdel", {job_of(first)}, qdel));
  EXPECT_EQ(qdel.status, 0) << qdel.err;
  ASSERT_TRUE(sweep.wait(120));
  // The running case is interrupted by qdel's warning (or lost, should the
  // kill come first); the waiting one is lost, and goes again.
  const std::string out = harness::read_file(in_study("ksweep.out"));
  EXPECT_NE(out.find(" lost, submitted again (retry 1 of 1)\nSubmitted job "), std::string::npos) << out;
  const std::map<std::string, Row> rows = status_of(dir, "study.txt");
  const std::string outcome = rows.at("./long").at("outcome");
  EXPECT_TRUE(outcome == "interrupted" || outcome == "done") << outcome;
  EXPECT_EQ(rows.at("./after").at("outcome"), "done") << out;
  EXPECT_EQ(rows.at("./after").at("job"), job_of(out.substr(out.rfind("Submitted job ")))) << out;
}

// With no /tasks, as many tasks as the queues named (or all) offer slots,
// divided by the slots of a parallel environment, within the cases. The
// jobs are held, then cancelled.
TEST_F(OnTheCell, DefaultTasksFromTheQueuesSlots) {
  std::vector<StudyCase> cases;
  for (int i = 0; i < 20; ++i) cases.push_back({i < 3 ? "few" : "more", "c" + std::to_string(i), {harness::kFinished}});
  write_study(dir, "study.txt", cases);
  write_study(dir, "few.txt", {cases.begin(), cases.begin() + 3});
  const struct {
    const char* study;
    std::vector<std::string> words;
    const char* told;
  } table[] = {
      {"study.txt", {}, ": 20 cases in 8 tasks"},
      {"study.txt", {"-q", "all.q"}, ": 20 cases in 8 tasks"},
      {"few.txt", {}, ": 3 cases in 3 tasks"},
  };
  for (const auto& t : table) {
    std::vector<std::string> args{"submit", t.study, "/all", "--", "-h"};
    args.insert(args.end(), t.words.begin(), t.words.end());
    const harness::ProcessResult r = ksweep(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(t.told), std::string::npos) << t.told << ": " << r.out;
  }
  const std::map<std::string, Row> rows = status_of(dir, "study.txt");
  EXPECT_EQ(rows.at("more/c10").at("outcome"), "pending");
  EXPECT_EQ(rows.at("more/c10").at("scheduler"), "");  // no task has claimed it
  for (const char* study : {"study.txt", "few.txt"}) EXPECT_EQ(ksweep({"cancel", study}).status, 0) << study;
}

// Submissions that must not reach the queue: nothing is submitted, and no
// job is recorded.
TEST_F(OnTheCell, RefusedOrFailedSubmitsNothing) {
  write_study(dir, "study.txt", {{".", "a", {"stamp a.ran", harness::kFinished}}});
  harness::make_dir(in_study("no tools"));
  const auto plain = [&](const std::vector<std::string>& args, const harness::EnvChanges& env = {}) {
    return harness::run_program(harness::ksweep_exe(), args, dir, env);
  };
  const struct {
    const char* name;
    harness::ProcessResult result;
    const char* message;  // the first line of the standard error stream
  } table[] = {
      {"qsub refuses", ksweep({"submit", "study.txt", "/wait", "--", "-q", "nosuch.q"}),
       "Unable to run job: Job was rejected because job requests unknown queue \"nosuch.q\""},
      {"both clients on PATH", plain({"submit", "study.txt"}),
       "Error: sbatch and qsub are both on PATH: choose the scheduler with /scheduler=slurm|gridengine"},
      {"no client on PATH", plain({"submit", "study.txt"}, {{"PATH", in_study("no tools")}}),
       "Error: ksweep submit finds no scheduler's client on PATH (sbatch or qsub)"},
      {"no such scheduler", plain({"submit", "study.txt", "/scheduler=pbs"}),
       "Error: /scheduler needs one of slurm|gridengine: /scheduler=pbs"},
      {"no Grid Engine client", ksweep({"submit", "study.txt"}, {{"PATH", in_study("no tools")}}),
       "Error: cannot run qconf: No such file or directory"},
  };
  for (const auto& t : table) {
    EXPECT_EQ(t.result.status, 1) << t.name;
    EXPECT_EQ(t.result.out, "") << t.name;
    const std::vector<std::string> err = harness::lines_of(t.result.err);
    ASSERT_FALSE(err.empty()) << t.name;
    EXPECT_EQ(err[0], t.message) << t.name;
  }
  EXPECT_EQ(harness::list_dir(in_study("study.txt.sweep/jobs")), std::vector<std::string>{});
  EXPECT_NE(ksweep({"status", "study.txt"}).out.find("1 case: 1 not run"), std::string::npos);
}

}  // namespace
