// ksweep submit, status and cancel on the test cluster (MaxArraySize 8,
// KillWait 2 s), with the stand-in engine. The tests share one installation
// and registry: a task's korva reads the registry when the task starts,
// which may be while another test runs.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

// A time limit ends a task a minute or more after it starts: that job is
// submitted as the test binary starts, so that it runs while the other
// tests do, and its test (the last) only looks at the outcome.
const char* const kTimeLimitTest = "TimeLimit";
std::string& time_limit_study() {
  static std::string dir;
  return dir;
}
// The same, with /wait and a retry: the lost case is submitted again. Its
// ksweep runs in the background from the start on.
const char* const kResubmitTest = "LostCasesGoAgain";
std::string& resubmit_study() {
  static std::string dir;
  return dir;
}
sweep_study::Background& resubmit_sweep() {
  static sweep_study::Background sweep;
  return sweep;
}

// A submit is Slurm's by its name: the test machine has Grid Engine's
// client too.
harness::ProcessResult ksweep_in(const std::string& dir, std::vector<std::string> args,
                                 const harness::EnvChanges& env = {}) {
  if (args.size() > 1 && args[0] == "submit") args.insert(args.begin() + 2, "/scheduler=slurm");
  return harness::run_program(harness::ksweep_exe(), args, dir, env);
}

struct Cluster : ::testing::Environment {
  void SetUp() override {
    cluster_study::install_site(harness::make_scratch_dir("SlurmSite"));
    if (should_run(kResubmitTest)) {
      resubmit_study() = harness::make_scratch_dir("SlurmResubmit");
      write_study(resubmit_study(), "study.txt",
                  {{".", "long", {"count long.n", "upto 1 sleep 600000", harness::kFinished}},
                   {".", "after", {harness::kFinished}}});
      ASSERT_TRUE(resubmit_sweep().start(resubmit_study(),
                                         {"submit", "study.txt", "/scheduler=slurm", "/tasks=1", "/wait", "/retries=1", "--", "--time=1"}));
    }
    if (!should_run(kTimeLimitTest)) return;
    // One task of two cases: the first outlasts the limit, the second never
    // starts.
    time_limit_study() = harness::make_scratch_dir("SlurmTimeLimit");
    write_study(time_limit_study(), "study.txt",
                {{".", "long", {"sleep 600000", harness::kFinished}}, {".", "after", {harness::kFinished}}});
    const harness::ProcessResult r =
        ksweep_in(time_limit_study(), {"submit", "study.txt", "/tasks=1", "--", "--time=1"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }
  void TearDown() override { harness::clear_registry(); }

  static bool should_run(const char* test) {
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s)
      for (int t = 0; t < unit.GetTestSuite(s)->total_test_count(); ++t) {
        const ::testing::TestInfo& info = *unit.GetTestSuite(s)->GetTestInfo(t);
        if (std::string(info.name()) == test && info.should_run()) return true;
      }
    return false;
  }
};
::testing::Environment* const cluster = ::testing::AddGlobalTestEnvironment(new Cluster);

class Submit : public ::testing::Test {
 protected:
  void SetUp() override { dir = harness::make_scratch_dir(); }
  harness::ProcessResult ksweep(const std::vector<std::string>& args, const harness::EnvChanges& env = {}) const {
    return ksweep_in(dir, args, env);
  }
  std::string in_study(const std::string& name) const { return join(dir, name); }
  std::string dir;
};

// 50 cases in two folders, every seventh failing, on 8 tasks (the cluster's
// MaxArraySize): every case runs once and is recorded by its task; a second
// submit, after the failing inputs are mended, runs only those.
TEST_F(Submit, StudyOnTheClusterAndResubmittingTheFailed) {
  std::vector<StudyCase> cases;
  std::set<std::string> failing;
  for (int i = 0; i < 50; ++i) {
    const std::string folder = i < 25 ? "a" : "b c", runid = "c" + std::to_string(i);
    const bool fails = i % 7 == 3;
    if (fails) failing.insert(folder + "/" + runid);
    cases.push_back({folder, runid, {"tally ../ran.txt " + runid, fails ? kFailing : harness::kFinished}});
  }
  write_study(dir, "study.txt", cases);

  const harness::ProcessResult first = ksweep({"submit", "study.txt", "/jobs=2", "/wait", "/report"});
  EXPECT_EQ(first.status, 1) << first.out << first.err;
  const std::vector<std::string> out = harness::lines_of(first.out);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0].rfind("Submitted job ", 0), 0u) << out[0];
  EXPECT_NE(out[0].find(": 50 cases in 8 tasks"), std::string::npos) << out[0];
  EXPECT_EQ(out.back(), "50 cases: 43 done, 7 failed");
  const std::string job = out[0].substr(14, out[0].find(':') - 14);

  std::map<std::string, Row> rows = status_of(dir, "study.txt");
  ASSERT_EQ(rows.size(), 50u);
  for (const auto& [name, row] : rows) {
    EXPECT_EQ(row.at("outcome"), failing.count(name) ? "failed" : "done") << name;
    EXPECT_EQ(row.at("job"), job) << name;
  }
  std::vector<std::string> ran = harness::lines_of(harness::read_file(in_study("ran.txt")));
  std::sort(ran.begin(), ran.end());
  EXPECT_EQ(ran.size(), 50u);
  EXPECT_EQ(std::adjacent_find(ran.begin(), ran.end()), ran.end()) << "a case ran twice";
  // Each task's output file holds its cases' lines.
  EXPECT_TRUE(harness::exists(in_study("study.txt.sweep/slurm-" + job + "_7.out")));
  // The page written at the end: every case, a mark each on the timeline,
  // and no more reloading.
  const std::string page = harness::read_file(in_study("study.txt.sweep/report.html"));
  EXPECT_NE(page.find("<li class=\"o-done\"><b>43</b> done</li><li class=\"o-failed\"><b>7</b> failed</li>"),
            std::string::npos) << page;
  EXPECT_EQ(harness::count_of(page, "<rect class=\"mark "), 50);
  EXPECT_EQ(page.find("http-equiv"), std::string::npos);

  harness::remove_tree(in_study("ran.txt"));
  for (const StudyCase& c : cases)
    harness::write_input(join(in_study(c.folder), c.runid + ".inp"),
                           {"tally ../ran.txt " + c.runid, harness::kFinished});
  const harness::ProcessResult second = ksweep({"submit", "study.txt", "/wait"});
  EXPECT_EQ(second.status, 0) << second.out << second.err;
  EXPECT_NE(second.out.find(": 7 cases in 7 tasks"), std::string::npos) << second.out;
  ran = harness::lines_of(harness::read_file(in_study("ran.txt")));
  std::set<std::string> again;
  for (const StudyCase& c : cases)
    if (std::count(ran.begin(), ran.end(), c.runid)) again.insert(c.folder + "/" + c.runid);
  EXPECT_EQ(again, failing);
  EXPECT_EQ(ran.size(), failing.size());

  // A done case whose input changed since is submitted again.
  harness::write_input(join(in_study("a"), "c0.inp"), {"tally ../ran.txt c0", "print mended", harness::kFinished});
  const harness::ProcessResult changed = ksweep({"submit", "study.txt", "/wait"});
  EXPECT_EQ(changed.status, 0) << changed.out << changed.err;
  EXPECT_NE(changed.out.find(": 1 cases in 1 tasks"), std::string::npos) << changed.out;
  EXPECT_EQ(status_of(dir, "study.txt").at("a/c0").at("outcome"), "done");
  // The table of a submitted sweep, Slurm's state merged in as status does.
  const std::vector<std::string> table = harness::lines_of(ksweep({"table", "study.txt"}).out);
  EXPECT_EQ(table.size(), 51u);
  EXPECT_EQ(std::count_if(table.begin(), table.end(),
                          [](const std::string& line) { return line.find(",done,1,1,") != std::string::npos; }),
            50);

  // Nothing is left to do.
  const harness::ProcessResult third = ksweep({"submit", "study.txt"});
  EXPECT_EQ(third.status, 0);
  EXPECT_EQ(third.out, "Nothing to submit: 50 cases: 50 done\n");
}

// Three chains of five cases on the cluster, which a cold start converges
// only at their first two: each chain is claimed whole by one task and run
// in order there, each case from the problem definition of the one before.
TEST_F(Submit, EachChainRunsInOneTaskInOrder) {
  harness::write_file(in_study("cooler.inp"), "standin: tally order.txt {P} {T}\nstandin: converge {T} 30 300\n");
  const harness::ProcessResult grid =
      ksweep({"grid", "cooler.inp", "P=1,2,3", "T=300:400:25", "/chain=T", "/out=study.txt"});
  ASSERT_EQ(grid.status, 0) << grid.err;
  const harness::ProcessResult ran = ksweep({"submit", "study.txt", "/wait"});
  EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
  for (const auto& [name, row] : status_of(dir, "study.txt")) EXPECT_EQ(row.at("outcome"), "done") << name;
  // In each chain's order; the chains may interleave.
  std::map<std::string, std::vector<std::string>> by_chain;
  for (const std::string& line : harness::lines_of(harness::read_file(in_study("order.txt"))))
    by_chain[line.substr(0, line.find(' '))].push_back(line.substr(line.find(' ') + 1));
  for (const auto& [p, temperatures] : by_chain)
    EXPECT_EQ(temperatures, (std::vector<std::string>{"300", "325", "350", "375", "400"})) << p;
  EXPECT_EQ(by_chain.size(), 3u);
  // The tasks' claims: the five cases of a chain (together in the share)
  // all in one task's file.
  std::map<std::size_t, std::set<std::string>> tasks_of_chain;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(in_study("study.txt.sweep/jobs"))) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("task-", 0) != 0 || entry.path().parent_path().extension() != ".claims") continue;
    for (const std::string& index : harness::lines_of(harness::read_file(entry.path().string())))
      tasks_of_chain[std::stoul(index) / 5].insert(name);
  }
  ASSERT_EQ(tasks_of_chain.size(), 3u);
  for (const auto& [chain, tasks] : tasks_of_chain) EXPECT_EQ(tasks.size(), 1u) << chain;
}

// A chain's failed step halved by its task, and halved further by a second
// submission that goes on from the cases of the first.
TEST_F(Submit, HalvedStepsOnTheCluster) {
  cluster_study::check_halved_chains(dir, [&](std::vector<std::string> args) { return ksweep(args); });
}

// /nearest on the cluster: past a case made to fail, its chain goes on
// from the nearest done case before it.
TEST_F(Submit, NearestOnTheCluster) {
  harness::write_file(in_study("cooler.inp"), "standin: converge {T} 30 300\nstandin: {FAIL}\n");
  harness::write_file(in_study("t.csv"),
                      "T,FAIL\n300,print -\n310,print -\n320,cod KORCOD=16\\nKORRTYP=2\\n\n330,print -\n340,print -\n");
  ASSERT_EQ(ksweep({"grid", "cooler.inp", "t.csv", "/chain=T/nearest", "/out=study.txt"}).status, 0);
  const harness::ProcessResult ran = ksweep({"submit", "study.txt", "/wait"});
  EXPECT_EQ(ran.status, 1) << ran.out << ran.err;
  EXPECT_EQ(cluster_study::chain_rows(dir),
            (std::vector<std::string>{"cooler_001 done  ", "cooler_002 done cooler_001 ", "cooler_003 failed cooler_002 ",
                                      "cooler_004 done cooler_002 ", "cooler_005 done cooler_004 "}));
}

// The stand-ins stamp their start and end: one case per task, so never
// more cases at once than /limit lets tasks run, and that many reached.
TEST_F(Submit, LimitHolds) {
  const std::vector<StudyCase> cases = cluster_study::stamped_cases(6, 1000);
  write_study(dir, "pool.txt", cases);
  const harness::ProcessResult r = ksweep({"submit", "pool.txt", "/limit=2", "/wait"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(": 6 cases in 6 tasks"), std::string::npos) << r.out;
  EXPECT_EQ(cluster_study::most_at_once(dir, cases), 2);
}

// Three tasks of two cases: one case done, three running, two waiting in
// their tasks. After cancel the done one keeps its record, the running ones
// are interrupted (or lost, should KillWait end them first), the waiting
// ones lost as CANCELLED, and nothing of theirs runs on.
TEST_F(Submit, CancelInTheMiddle) {
  const std::vector<StudyCase> cases = cluster_study::cancel_study();
  write_study(dir, "study.txt", cases);
  const harness::ProcessResult submit = ksweep({"submit", "study.txt", "/tasks=3"});
  ASSERT_EQ(submit.status, 0) << submit.out << submit.err;
  for (const char* folder : {"t0", "t1", "t2"})
    ASSERT_TRUE(harness::wait_for(join(in_study(folder), "started"))) << folder;

  std::map<std::string, Row> rows = status_of(dir, "study.txt");
  EXPECT_EQ(rows.at("t0/quick").at("outcome"), "done");
  for (const char* c : {"t0/s1", "t1/s2", "t1/w3", "t2/s4", "t2/w5"}) EXPECT_EQ(rows.at(c).at("outcome"), "running") << c;

  const harness::ProcessResult cancel = ksweep({"cancel", "study.txt"});
  EXPECT_EQ(cancel.status, 0) << cancel.err;
  EXPECT_EQ(cancel.out.rfind("Cancelled job ", 0), 0u) << cancel.out;
  ASSERT_TRUE(settled(dir, "study.txt", 60, rows));
  EXPECT_EQ(rows.at("t0/quick").at("outcome"), "done");
  for (const char* c : cluster_study::kCancelRunning) {
    const std::string outcome = rows.at(c).at("outcome");
    EXPECT_TRUE(outcome == "interrupted" || outcome == "lost") << c << ": " << outcome;
  }
  for (const char* c : cluster_study::kCancelWaiting) {
    EXPECT_EQ(rows.at(c).at("outcome"), "lost") << c;
    EXPECT_EQ(rows.at(c).at("scheduler"), "CANCELLED") << c;
  }
  const std::string table = ksweep({"status", "study.txt"}).out;
  EXPECT_NE(table.find("lost (CANCELLED)"), std::string::npos) << table;
  // A task's processes end within KillWait of the cancel.
  EXPECT_EQ(cluster_study::left_running(dir, cases), std::vector<std::string>{});
  EXPECT_EQ(ksweep({"cancel", "study.txt"}).out, "No job of this sweep is queued or running\n");
}

// /timeout-grace reaches the tasks: at the cancel, a case whose engine
// ignores the interrupt is ended at once with /timeout-grace=0, and its
// record says so, well within the cluster's KillWait.
TEST_F(Submit, TheGraceReachesTheTasks) {
  write_study(dir, "study.txt",
              {{".", "stubborn", {"ignore-interrupts", "stamp started", "sleep 600000", harness::kFinished}}});
  const harness::ProcessResult submit = ksweep({"submit", "study.txt", "/tasks=1", "/timeout-grace=0"});
  ASSERT_EQ(submit.status, 0) << submit.out << submit.err;
  ASSERT_TRUE(harness::wait_for(in_study("started")));
  EXPECT_EQ(ksweep({"cancel", "study.txt"}).status, 0);
  std::map<std::string, Row> rows;
  ASSERT_TRUE(settled(dir, "study.txt", 60, rows));
  const Row& row = rows.at("./stubborn");
  EXPECT_EQ(row.at("outcome"), "interrupted") << row.at("scheduler");
  const std::string why = row.at("why");
  const std::string ended = "interrupted by the sweep; ended 0 s later";
  EXPECT_TRUE(why.size() >= ended.size() && why.compare(why.size() - ended.size(), ended.size(), ended) == 0) << why;
}

// With no /tasks, as many tasks as the job's partition has CPUs for (the
// test partition 64, the small one 6 a node), divided by --cpus-per-task,
// within MaxArraySize (8) and the cases. The jobs are held, then cancelled.
TEST_F(Submit, DefaultTasksFromThePartitionsCpus) {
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
      {"study.txt", {"--partition=small"}, ": 20 cases in 6 tasks"},
      {"study.txt", {"-p", "small", "-c", "4"}, ": 20 cases in 1 tasks"},
      {"study.txt", {"--cpus-per-task=16"}, ": 20 cases in 4 tasks"},
      {"few.txt", {"--partition=small"}, ": 3 cases in 3 tasks"},
  };
  for (const auto& t : table) {
    std::vector<std::string> args{"submit", t.study, "/all", "--", "--hold"};
    args.insert(args.end(), t.words.begin(), t.words.end());
    const harness::ProcessResult r = ksweep(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find(t.told), std::string::npos) << t.told << ": " << r.out;
  }
  for (const char* study : {"study.txt", "few.txt"}) {
    EXPECT_EQ(ksweep({"cancel", study}).status, 0) << study;
  }
}

// Tasks that claim their cases: a task killed in the middle of a case
// leaves that case lost, and no other task takes it up; the other cases run
// once each.
TEST_F(Submit, ATaskKilledInACaseLeavesItLost) {
  write_study(dir, "study.txt",
              {{".", "quick1", {"tally ran.txt quick1", harness::kFinished}},
               {".", "slow", {"tally ran.txt slow", "stamp started", "sleep 600000", harness::kFinished}},
               {".", "quick2", {"tally ran.txt quick2", harness::kFinished}}});
  const harness::ProcessResult submit = ksweep({"submit", "study.txt"});
  ASSERT_EQ(submit.status, 0) << submit.out << submit.err;
  ASSERT_TRUE(harness::wait_for(in_study("started")));
  ASSERT_TRUE(cluster_study::kill_task_of(dir, "slow"));
  std::map<std::string, Row> rows;
  ASSERT_TRUE(settled(dir, "study.txt", 60, rows));
  EXPECT_EQ(rows.at("./slow").at("outcome"), "lost");
  EXPECT_EQ(rows.at("./quick1").at("outcome"), "done");
  EXPECT_EQ(rows.at("./quick2").at("outcome"), "done");
  std::vector<std::string> ran = harness::lines_of(harness::read_file(in_study("ran.txt")));
  std::sort(ran.begin(), ran.end());
  EXPECT_EQ(ran, (std::vector<std::string>{"quick1", "quick2", "slow"}));
}

// Submissions that must not reach the queue: nothing is submitted, and no
// job is recorded.
TEST_F(Submit, RefusedOrFailedSubmitsNothing) {
  write_study(dir, "study.txt", {{".", "a", {"stamp a.ran", harness::kFinished}}});
  harness::write_file(in_study("bad.txt"), "korva a\nrun b\n");
  harness::make_dir(in_study("no tools"));
  const struct {
    const char* name;
    std::vector<std::string> args;
    harness::EnvChanges env;
    const char* message;  // the first line of the standard error stream
  } table[] = {
      {"refused case file", {"submit", "bad.txt", "/wait"}, {},
       "Error: bad.txt line 2: not a korva, cd, param, value or chain line, a comment or a blank line"},
      {"sbatch refuses", {"submit", "study.txt", "/wait", "--", "--partition=nosuch"}, {},
       "sbatch: error: invalid partition specified: nosuch"},
      {"no Slurm client", {"submit", "study.txt"}, {{"PATH", in_study("no tools")}},
       "Error: cannot run scontrol: No such file or directory"},
  };
  for (const auto& t : table) {
    const harness::ProcessResult r = ksweep(t.args, t.env);
    EXPECT_EQ(r.status, 1) << t.name;
    EXPECT_EQ(r.out, "") << t.name;
    const std::vector<std::string> err = harness::lines_of(r.err);
    ASSERT_FALSE(err.empty()) << t.name;
    EXPECT_EQ(err[0], t.message) << t.name;
  }
  EXPECT_FALSE(harness::exists(in_study("bad.txt.sweep")));
  // The failed submissions leave neither a job nor its script.
  EXPECT_EQ(harness::list_dir(in_study("study.txt.sweep/jobs")), std::vector<std::string>{});
  EXPECT_NE(ksweep({"status", "study.txt"}).out.find("1 case: 1 not run"), std::string::npos);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_FALSE(harness::exists(in_study("a.ran")));
}

// No engine that korva can start (KSIM_TOPS names a top whose engine is no
// program): the task stops after its first ten attempts and says why; its
// other cases are not run, as on this machine, with the task's reason, and
// not submitted again.
TEST_F(Submit, ABrokenInstallationStopsTheTask) {
  const std::string broken = in_study("broken");
  harness::make_dir(broken);
  harness::make_dir(join(broken, "xeq"));
  harness::write_file(join(join(broken, "xeq"), "ksmain.exe"), "not a program\n");
  std::vector<StudyCase> cases;
  for (int i = 0; i < 30; ++i) cases.push_back({".", "b" + std::to_string(i), {harness::kFinished}});
  write_study(dir, "study.txt", cases);
  const harness::ProcessResult r =
      ksweep({"submit", "study.txt", "/tasks=1", "/retries=1", "/retry-wait=0", "/wait"}, {{"KSIM_TOPS", broken}});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_EQ(r.out.find("submitted again"), std::string::npos) << r.out;
  const std::string job = r.out.substr(14, r.out.find(':') - 14);
  const std::string task_out = harness::read_file(in_study("study.txt.sweep/slurm-" + job + "_0.out"));
  const std::string stopped = "Stopped: the first 10 attempts to end all ended not started: korva: cannot start ";
  const std::size_t at = task_out.find(stopped);
  ASSERT_NE(at, std::string::npos) << task_out;
  const std::string reason = task_out.substr(at + 9, task_out.find('\n', at) - at - 9);
  EXPECT_EQ(harness::lines_of(r.out).back(), "30 cases: 5 not started, 25 not run") << r.out;
  std::size_t attempts = 0, not_run = 0;
  for (const auto& [name, row] : status_of(dir, "study.txt")) {
    if (row.at("outcome") == "not started") attempts += std::stoul(row.at("attempts"));
    if (row.at("outcome") != "not run") continue;
    ++not_run;
    EXPECT_EQ(row.at("why"), "Slurm task " + job + "_0 stopped: " + reason) << name;
    EXPECT_EQ(row.at("scheduler"), "") << name;
  }
  EXPECT_EQ(attempts, 10u);
  EXPECT_EQ(not_run, 25u);
  EXPECT_EQ(ksweep({"status", "study.txt"}).out.find("lost"), std::string::npos);
}

// /halt=P% in a task that claims its cases as it goes (the default): P % of
// the cases the task may expect, not of none. Ten failing cases in one task
// with /halt=50% end five failed before the task stops; the five that no
// task took are not run, with the task's reason.
TEST_F(Submit, HaltByPercentInATaskThatClaims) {
  std::vector<StudyCase> cases;
  for (int i = 0; i < 10; ++i) cases.push_back({".", "f" + std::to_string(i), {kFailing}});
  write_study(dir, "study.txt", cases);
  const harness::ProcessResult r =
      ksweep({"submit", "study.txt", "/halt=50%", "/wait", "--", "-p", "small", "-c", "6"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find(": 10 cases in 1 tasks"), std::string::npos) << r.out;
  const std::string job = r.out.substr(14, r.out.find(':') - 14);
  std::size_t failed = 0, not_run = 0;
  for (const auto& [name, row] : status_of(dir, "study.txt")) {
    failed += row.at("outcome") == "failed" ? 1 : 0;
    if (row.at("outcome") != "not run") continue;
    ++not_run;
    EXPECT_EQ(row.at("why"), "Slurm task " + job + "_0 stopped: 5 cases ended not done (/halt=50%)") << name;
  }
  EXPECT_EQ(failed, 5u);
  EXPECT_EQ(not_run, 5u);
}

// Declared after the others but TimeLimit: its job has run since the binary
// started. The case that the time limit left lost ran again in a job of its
// own, and is done.
TEST_F(Submit, LostCasesGoAgain) {
  ASSERT_FALSE(resubmit_study().empty());
  ASSERT_TRUE(resubmit_sweep().wait(300));
  const std::string out = harness::read_file(join(resubmit_study(), "ksweep.out"));
  EXPECT_NE(out.find("\n1 case lost, submitted again (retry 1 of 1)\nSubmitted job "), std::string::npos) << out;
  const std::map<std::string, Row> rows = status_of(resubmit_study(), "study.txt");
  EXPECT_EQ(rows.at("./after").at("outcome"), "done") << out;
  const std::size_t second = out.rfind("Submitted job ");
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(rows.at("./after").at("job"), out.substr(second + 14, out.find(':', second) - second - 14));
}

// Declared last: its job has run since the binary started.
TEST_F(Submit, TimeLimit) {
  ASSERT_FALSE(time_limit_study().empty());
  std::map<std::string, Row> rows;
  ASSERT_TRUE(settled(time_limit_study(), "study.txt", 240, rows));
  const std::string outcome = rows.at("./long").at("outcome");
  EXPECT_TRUE(outcome == "interrupted" || outcome == "lost") << outcome;
  EXPECT_EQ(rows.at("./after").at("outcome"), "lost");
  EXPECT_EQ(rows.at("./after").at("scheduler"), "TIMEOUT");
  EXPECT_NE(ksweep_in(time_limit_study(), {"status", "study.txt"}).out.find("lost (TIMEOUT)"), std::string::npos);
}

}  // namespace
