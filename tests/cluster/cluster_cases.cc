// ksweep submit, status and cancel on a test cluster, with the stand-in
// engine: the cases every scheduler must pass alike.
#include "tests/cluster/cluster_cases.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/child.h"
#include "tests/harness/cluster_study.h"
#include "tests/harness/site.h"
#include "tests/harness/sweep_study.h"

namespace cluster_cases {

namespace {

using cluster_study::settled;
using cluster_study::status_of;
using cluster_study::StudyCase;
using cluster_study::write_study;
using harness::join;
using sweep_study::Row;

constexpr const char* kFailing = "cod KORCOD=8\\n";

// A submit names its scheduler: the test machine has both clients.
harness::ProcessResult ksweep_in(const ClusterTraits& traits, const std::string& dir, std::vector<std::string> args,
                                 const harness::EnvChanges& env = {}) {
  if (args.size() > 1 && args[0] == "submit") args.insert(args.begin() + 2, std::string("/scheduler=") + traits.word);
  return harness::run_program(harness::ksweep_exe(), args, dir, env);
}

// The job id of a submit's first line, "Submitted job N: ...".
std::string job_of(const std::string& out) { return out.substr(14, out.find(':') - 14); }

bool gone_within_a_minute(const std::string& path) {
  for (int waited = 0; waited < 600 && harness::exists(path); ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  return !harness::exists(path);
}

// A time limit ends a task up to a minute or more after it starts: those
// studies are submitted as the binary starts, so that they run while the
// other tests do, and their tests (declared last) look at the outcome.
const char* const kTimeLimitTest = "TimeLimit";
const char* const kResubmitTest = "LostCasesGoAgain";
struct TimedStudies {
  std::vector<std::string> time_limit;  // a study for each kind of limit
  std::string resubmit;
  sweep_study::Background resubmit_sweep;  // ksweep submit /wait, from the start on
};
TimedStudies& timed() {
  static TimedStudies studies;
  return studies;
}

bool should_run(const char* test) {
  const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
  for (int s = 0; s < unit.total_test_suite_count(); ++s)
    for (int t = 0; t < unit.GetTestSuite(s)->total_test_count(); ++t) {
      const ::testing::TestInfo& info = *unit.GetTestSuite(s)->GetTestInfo(t);
      const std::string name = info.name();
      if (name.substr(0, name.find('/')) == test && info.should_run()) return true;
    }
  return false;
}

struct ClusterEnvironment : ::testing::Environment {
  explicit ClusterEnvironment(const ClusterTraits& t) : traits(t) {}
  void SetUp() override {
    ASSERT_TRUE(!traits.connect || traits.connect()) << "no test cluster of " << traits.name;
    cluster_study::install_site(harness::make_scratch_dir(std::string(traits.label) + "Site"));
    const auto with_limit = [](std::vector<std::string> args, const std::vector<std::string>& limit) {
      args.push_back("--");
      args.insert(args.end(), limit.begin(), limit.end());
      return args;
    };
    if (should_run(kResubmitTest)) {
      // With /wait and a retry: the lost case is submitted again.
      timed().resubmit = harness::make_scratch_dir(std::string(traits.label) + "Resubmit");
      write_study(timed().resubmit, "study.txt",
                  {{".", "long", {"count long.n", "upto 1 sleep 600000", harness::kFinished}},
                   {".", "after", {harness::kFinished}}});
      const std::vector<std::string> args{"submit", "study.txt", std::string("/scheduler=") + traits.word,
                                          "/tasks=1", "/wait", "/retries=1"};
      ASSERT_TRUE(timed().resubmit_sweep.start(timed().resubmit, with_limit(args, traits.time_limits.at(0))));
    }
    if (!should_run(kTimeLimitTest)) return;
    // One task of two cases: the first outlasts the limit, the second never
    // starts.
    for (std::size_t i = 0; i < traits.time_limits.size(); ++i) {
      const std::string study =
          harness::make_scratch_dir(std::string(traits.label) + "TimeLimit" + std::to_string(i));
      timed().time_limit.push_back(study);
      write_study(study, "study.txt",
                  {{".", "long", {"sleep 600000", harness::kFinished}}, {".", "after", {harness::kFinished}}});
      const harness::ProcessResult r =
          ksweep_in(traits, study, with_limit({"submit", "study.txt", "/tasks=1"}, traits.time_limits[i]));
      ASSERT_EQ(r.status, 0) << r.out << r.err;
    }
  }
  void TearDown() override { harness::clear_registry(); }
  const ClusterTraits& traits;
};

}  // namespace

::testing::Environment* cluster_environment(const ClusterTraits& traits) { return new ClusterEnvironment(traits); }

void OnACluster::SetUp() { dir = harness::make_scratch_dir(); }

harness::ProcessResult OnACluster::ksweep(const std::vector<std::string>& args, const harness::EnvChanges& env) const {
  return ksweep_in(traits(), dir, args, env);
}

namespace {

// 50 cases in two folders, every seventh failing, on 8 tasks (what the
// test cluster offers): every case runs once and is recorded by its task; a
// second submit, after the failing inputs are mended, runs only those.
TEST_P(OnACluster, StudyOnTheClusterAndResubmittingTheFailed) {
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
  const std::string job = job_of(first.out);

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
  // Each task has its output file; its empty error file is gone once the
  // task has ended (the wait ends with the last case, a task may be
  // starting still).
  EXPECT_TRUE(harness::wait_for(in_study("study.txt.sweep/" + traits().task_file(job, 7, "out"))));
  EXPECT_TRUE(gone_within_a_minute(in_study("study.txt.sweep/" + traits().task_file(job, 7, "err"))));
  // The page written at the end: every case, a mark each on the timeline,
  // and no more reloading.
  const std::string page = harness::read_file(in_study("study.txt.sweep/report.html"));
  EXPECT_NE(page.find("<li class=\"o-done\"><b>43</b> done</li><li class=\"o-failed\"><b>7</b> failed</li>"),
            std::string::npos) << page;
  EXPECT_EQ(harness::count_of(page, "<rect class=\"mark "), 50);
  EXPECT_EQ(page.find("http-equiv"), std::string::npos);

  harness::remove_tree(in_study("ran.txt"));
  for (const StudyCase& c : cases)
    harness::write_input(join(in_study(c.folder), c.runid + ".inp"), {"tally ../ran.txt " + c.runid, harness::kFinished});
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
  // The table of a submitted sweep, the scheduler's state merged in as
  // status does.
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
TEST_P(OnACluster, EachChainRunsInOneTaskInOrder) {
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
TEST_P(OnACluster, HalvedSteps) {
  cluster_study::check_halved_chains(dir, [&](std::vector<std::string> args) { return ksweep(args); });
}

// /nearest on the cluster: past a case made to fail, its chain goes on
// from the nearest done case before it.
TEST_P(OnACluster, Nearest) {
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
TEST_P(OnACluster, LimitHolds) {
  const std::vector<StudyCase> cases = cluster_study::stamped_cases(6, 1500);
  write_study(dir, "pool.txt", cases);
  const harness::ProcessResult r = ksweep({"submit", "pool.txt", "/limit=2", "/wait"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(": 6 cases in 6 tasks"), std::string::npos) << r.out;
  EXPECT_EQ(cluster_study::most_at_once(dir, cases), 2);
}

// Three tasks of two cases: one case done, three running, two waiting in
// their tasks. After cancel the done one keeps its record, the running ones
// are interrupted (or lost, should the cluster kill them first), the
// waiting ones lost with the scheduler's word for a cancel (or the job
// file's, where the scheduler keeps nothing of an ended job), and nothing
// of theirs runs on.
TEST_P(OnACluster, CancelInTheMiddle) {
  const std::vector<StudyCase> cases = cluster_study::cancel_study();
  write_study(dir, "study.txt", cases);
  const harness::ProcessResult submit = ksweep({"submit", "study.txt", "/tasks=3"});
  ASSERT_EQ(submit.status, 0) << submit.out << submit.err;
  for (const char* folder : {"t0", "t1", "t2"})
    ASSERT_TRUE(harness::wait_for(join(in_study(folder), "started"))) << folder;

  std::map<std::string, Row> rows = status_of(dir, "study.txt");
  EXPECT_EQ(rows.at("t0/quick").at("outcome"), "done");
  const std::vector<std::string>& running = traits().running_states;
  for (const char* c : {"t0/s1", "t1/s2", "t1/w3", "t2/s4", "t2/w5"}) {
    EXPECT_EQ(rows.at(c).at("outcome"), "running") << c;
    const std::string state = rows.at(c).at("scheduler");
    EXPECT_NE(std::find(running.begin(), running.end(), state), running.end()) << c << ": " << state;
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
    EXPECT_EQ(rows.at(c).at("scheduler"), traits().cancelled_state) << c;
  }
  const std::string table = ksweep({"status", "study.txt"}).out;
  EXPECT_NE(table.find("lost (" + std::string(traits().cancelled_state) + ")"), std::string::npos) << table;
  // A task's processes end soon after the cancel.
  EXPECT_EQ(cluster_study::left_running(dir, cases), std::vector<std::string>{});
  EXPECT_EQ(ksweep({"cancel", "study.txt"}).out, "No job of this sweep is queued or running\n");
}

// /timeout-grace reaches the tasks: at the cancel, a case whose engine
// ignores the interrupt is ended at once with /timeout-grace=0, and its
// record says so, well before the cluster would kill it.
TEST_P(OnACluster, TheGraceReachesTheTasks) {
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

// The scheduler's own cancel in the middle of submit /wait with a retry:
// the running case is interrupted (or lost, should the kill come first, and
// then done where it goes again); the waiting one is lost, and goes again
// as an array of just that one where the scheduler tells nothing of the
// cancel.
TEST_P(OnACluster, ACancelByHandDuringTheWait) {
  write_study(dir, "study.txt",
              {{".", "long", {"count long.n", "stamp started", "upto 1 sleep 600000", harness::kFinished}},
               {".", "after", {harness::kFinished}}});
  sweep_study::Background sweep;
  ASSERT_TRUE(sweep.start(dir, {"submit", "study.txt", std::string("/scheduler=") + traits().word, "/tasks=1", "/wait",
                                "/retries=1"}));
  ASSERT_TRUE(harness::wait_for(in_study("started")));
  const std::string first = harness::read_file(in_study("ksweep.out"));
  ASSERT_EQ(first.rfind("Submitted job ", 0), 0u) << first;
  platform::Captured cancel;
  ASSERT_TRUE(platform::run_capture(traits().cancel_tool, {job_of(first)}, cancel));
  EXPECT_EQ(cancel.status, 0) << cancel.err;
  ASSERT_TRUE(sweep.wait(120));
  const std::string out = harness::read_file(in_study("ksweep.out"));
  const std::map<std::string, Row> rows = status_of(dir, "study.txt");
  const std::string outcome = rows.at("./long").at("outcome");
  if (traits().hand_cancel_goes_again) {
    EXPECT_NE(out.find(" lost, submitted again (retry 1 of 1)\nSubmitted job "), std::string::npos) << out;
    EXPECT_TRUE(outcome == "interrupted" || outcome == "done") << outcome;
    EXPECT_EQ(rows.at("./after").at("outcome"), "done") << out;
    EXPECT_EQ(rows.at("./after").at("job"), job_of(out.substr(out.rfind("Submitted job ")))) << out;
  } else {
    EXPECT_EQ(out.find("submitted again"), std::string::npos) << out;
    EXPECT_TRUE(outcome == "interrupted" || outcome == "lost") << outcome;
    EXPECT_EQ(rows.at("./after").at("outcome"), "lost") << out;
    EXPECT_EQ(rows.at("./after").at("scheduler"), traits().cancelled_state) << out;
  }
}

// With no /tasks, as many tasks as the job's queues or partition offer
// room for, within what the scheduler allows one array and the cases. The
// jobs are held, then cancelled.
TEST_P(OnACluster, DefaultTasksFromWhatTheClusterOffers) {
  std::vector<StudyCase> cases;
  for (int i = 0; i < 20; ++i) cases.push_back({i < 3 ? "few" : "more", "c" + std::to_string(i), {harness::kFinished}});
  write_study(dir, "study.txt", cases);
  write_study(dir, "few.txt", {cases.begin(), cases.begin() + 3});
  for (const DefaultTasks& t : traits().default_tasks) {
    std::vector<std::string> args{"submit", t.study, "/all", "--"};
    args.insert(args.end(), traits().hold.begin(), traits().hold.end());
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

// Tasks that claim their cases: a task killed in the middle of a case
// leaves that case lost, and no other task takes it up; the other cases run
// once each.
TEST_P(OnACluster, ATaskKilledInACaseLeavesItLost) {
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
  const Row& slow = rows.at("./slow");
  EXPECT_EQ(slow.at("outcome"), "lost");
  EXPECT_EQ(slow.at("scheduler"), traits().killed_state);
  EXPECT_EQ(slow.at("why").rfind(std::string(traits().name) + " task " + job_of(submit.out) + traits().task_joiner, 0),
            0u) << slow.at("why");
  EXPECT_EQ(rows.at("./quick1").at("outcome"), "done");
  EXPECT_EQ(rows.at("./quick2").at("outcome"), "done");
  std::vector<std::string> ran = harness::lines_of(harness::read_file(in_study("ran.txt")));
  std::sort(ran.begin(), ran.end());
  EXPECT_EQ(ran, (std::vector<std::string>{"quick1", "quick2", "slow"}));
}

// Submissions that must not reach the queue: nothing is submitted, and no
// job is recorded.
TEST_P(OnACluster, RefusedOrFailedSubmitsNothing) {
  write_study(dir, "study.txt", {{".", "a", {"stamp a.ran", harness::kFinished}}});
  harness::write_file(in_study("bad.txt"), "korva a\nrun b\n");
  harness::make_dir(in_study("no tools"));
  std::vector<std::string> refused{"submit", "study.txt", "/wait", "--"};
  refused.insert(refused.end(), traits().refused.begin(), traits().refused.end());
  const harness::EnvChanges no_tools{{"PATH", in_study("no tools")}};
  const struct {
    const char* name;
    std::vector<std::string> args;
    harness::EnvChanges env;
    bool named;           // the submit names its scheduler
    std::string message;  // the first line of the standard error stream
  } table[] = {
      {"refused case file", {"submit", "bad.txt", "/wait"}, {}, true,
       "Error: bad.txt line 2: not a korva, cd, param, value or chain line, a comment or a blank line"},
      {"the submit tool refuses", refused, {}, true, traits().refused_message},
      {"no client of the scheduler", {"submit", "study.txt"}, no_tools, true, traits().missing_tool},
      {"both clients on PATH", {"submit", "study.txt"}, {}, false,
       "Error: sbatch and qsub are both on PATH: choose the scheduler with /scheduler=slurm|gridengine"},
      {"no client on PATH", {"submit", "study.txt"}, no_tools, false,
       "Error: ksweep submit finds no scheduler's client on PATH (sbatch or qsub)"},
      {"no such scheduler", {"submit", "study.txt", "/scheduler=pbs"}, {}, false,
       "Error: /scheduler needs one of slurm|gridengine: /scheduler=pbs"},
  };
  for (const auto& t : table) {
    const harness::ProcessResult r =
        t.named ? ksweep(t.args, t.env) : harness::run_program(harness::ksweep_exe(), t.args, dir, t.env);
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
TEST_P(OnACluster, ABrokenInstallationStopsTheTask) {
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
  const std::string job = job_of(r.out);
  const std::string task_out = harness::read_file(in_study("study.txt.sweep/" + traits().task_file(job, 0, "out")));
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
    EXPECT_EQ(row.at("why"), std::string(traits().name) + " task " + traits().task(job, 0) + " stopped: " + reason)
        << name;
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
TEST_P(OnACluster, HaltByPercentInATaskThatClaims) {
  std::vector<StudyCase> cases;
  for (int i = 0; i < 10; ++i) cases.push_back({".", "f" + std::to_string(i), {kFailing}});
  write_study(dir, "study.txt", cases);
  std::vector<std::string> args{"submit", "study.txt", "/halt=50%", "/wait", "--"};
  args.insert(args.end(), traits().one_task.begin(), traits().one_task.end());
  const harness::ProcessResult r = ksweep(args);
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find(": 10 cases in 1 tasks"), std::string::npos) << r.out;
  const std::string job = job_of(r.out);
  std::size_t failed = 0, not_run = 0;
  for (const auto& [name, row] : status_of(dir, "study.txt")) {
    failed += row.at("outcome") == "failed" ? 1 : 0;
    if (row.at("outcome") != "not run") continue;
    ++not_run;
    EXPECT_EQ(row.at("why"), std::string(traits().name) + " task " + traits().task(job, 0) +
                                 " stopped: 5 cases ended not done (/halt=50%)")
        << name;
  }
  EXPECT_EQ(failed, 5u);
  EXPECT_EQ(not_run, 5u);
}

// Declared after the others but TimeLimit: its job has run since the binary
// started. The case that the time limit left lost ran again in a job of its
// own, and is done.
TEST_P(OnACluster, LostCasesGoAgain) {
  ASSERT_FALSE(timed().resubmit.empty());
  ASSERT_TRUE(timed().resubmit_sweep.wait(300));
  const std::string out = harness::read_file(join(timed().resubmit, "ksweep.out"));
  EXPECT_NE(out.find("\n1 case lost, submitted again (retry 1 of 1)\nSubmitted job "), std::string::npos) << out;
  const std::map<std::string, Row> rows = status_of(timed().resubmit, "study.txt");
  EXPECT_EQ(rows.at("./after").at("outcome"), "done") << out;
  const std::size_t second = out.rfind("Submitted job ");
  ASSERT_NE(second, std::string::npos);
  EXPECT_EQ(rows.at("./after").at("job"), job_of(out.substr(second)));
}

// Declared last: its jobs have run since the binary started. Under each
// kind of time limit the running case is interrupted when the limit comes
// (or lost, should the cluster kill it first), and nothing of it runs on;
// the case after it is lost.
TEST_P(OnACluster, TimeLimit) {
  ASSERT_EQ(timed().time_limit.size(), traits().time_limits.size());
  const std::string state = traits().timed_out_state;
  for (std::size_t i = 0; i < timed().time_limit.size(); ++i) {
    const std::string& study = timed().time_limit[i];
    const std::string limit = traits().time_limits[i].back();  // the words of the limit, in messages
    std::map<std::string, Row> rows;
    ASSERT_TRUE(settled(study, "study.txt", 240, rows)) << limit;
    const std::string outcome = rows.at("./long").at("outcome");
    EXPECT_TRUE(outcome == "interrupted" || outcome == "lost") << limit << ": " << outcome;
    EXPECT_EQ(rows.at("./after").at("outcome"), "lost") << limit;
    EXPECT_EQ(rows.at("./after").at("scheduler"), state) << limit;
    if (!state.empty()) {
      EXPECT_NE(ksweep_in(traits(), study, {"status", "study.txt"}).out.find("lost (" + state + ")"),
                std::string::npos) << limit;
    }
    EXPECT_EQ(cluster_study::left_running(study, {{".", "long", {}}}), std::vector<std::string>{}) << limit;
  }
}

}  // namespace

}  // namespace cluster_cases
