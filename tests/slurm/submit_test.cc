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

#include "tests/harness/site.h"
#include "tests/harness/sweep_study.h"

namespace {

using harness::join;
using sweep_study::Row;

constexpr const char* kFailing = "cod KORCOD=8\\n";

std::string& installation_top() {
  static std::string top;
  return top;
}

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

harness::ProcessResult ksweep_in(const std::string& dir, const std::vector<std::string>& args,
                                 const harness::EnvChanges& env = {}) {
  return harness::run_program(harness::ksweep_exe(), args, dir, env);
}

// Writes a study of the stand-in inputs and a case file naming them in
// order, one folder after another.
struct StudyCase {
  std::string folder, runid;
  std::vector<std::string> directives;
};
void write_study(const std::string& dir, const std::string& case_file, const std::vector<StudyCase>& cases) {
  std::string text, folder = ".";
  for (const StudyCase& c : cases) {
    harness::make_dir(join(dir, c.folder));
    harness::write_input(join(join(dir, c.folder), c.runid + ".inp"), c.directives);
    if (c.folder != folder) text += "cd \"" + (folder == "." ? c.folder : "../" + c.folder) + "\"\n";
    folder = c.folder;
    text += "korva " + c.runid + "\n";
  }
  harness::write_file(join(dir, case_file), text);
}

std::map<std::string, Row> status_of(const std::string& dir, const std::string& case_file) {
  return sweep_study::tsv_rows(ksweep_in(dir, {"status", case_file, "/tsv"}).out);
}

// Polls status until no case is pending or running; false after limit
// seconds.
bool settled(const std::string& dir, const std::string& case_file, int limit, std::map<std::string, Row>& rows) {
  for (int waited = 0; waited < limit * 4; ++waited) {
    rows = status_of(dir, case_file);
    if (!rows.empty() && std::none_of(rows.begin(), rows.end(), [](const auto& r) {
          return r.second.at("outcome") == "pending" || r.second.at("outcome") == "running";
        }))
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  return false;
}

// The processes whose working folder is inside dir: what korva and its
// engine would be, were they left running.
std::vector<std::string> processes_in(const std::string& dir) {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string cwd = std::filesystem::read_symlink(entry.path() / "cwd", ec).string();
    if (!ec && cwd.compare(0, dir.size(), dir) == 0) found.push_back(entry.path().filename().string());
  }
  return found;
}

struct Cluster : ::testing::Environment {
  void SetUp() override {
    const std::string root = harness::make_scratch_dir("SlurmSite");
    installation_top() = join(root, "top");
    harness::make_dir(installation_top());
    harness::make_installation(installation_top());
    harness::Registry registry;
    registry.product_top = installation_top();
    harness::set_registry(registry);
    if (should_run(kResubmitTest)) {
      resubmit_study() = harness::make_scratch_dir("SlurmResubmit");
      write_study(resubmit_study(), "study.txt",
                  {{".", "long", {"count long.n", "upto 1 sleep 600000", harness::kFinished}},
                   {".", "after", {harness::kFinished}}});
      ASSERT_TRUE(resubmit_sweep().start(resubmit_study(),
                                         {"submit", "study.txt", "/tasks=1", "/wait", "/retries=1", "--", "--time=1"}));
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

// The stand-ins stamp their start and end: one case per task, so never
// more cases at once than /limit lets tasks run, and that many reached.
TEST_F(Submit, LimitHolds) {
  std::vector<StudyCase> cases;
  for (int i = 0; i < 6; ++i) {
    const std::string runid = "p" + std::to_string(i);
    cases.push_back({".", runid, {"stamp " + runid + ".start", "sleep 1000", "stamp " + runid + ".end",
                                  harness::kFinished}});
  }
  write_study(dir, "pool.txt", cases);
  const harness::ProcessResult r = ksweep({"submit", "pool.txt", "/limit=2", "/wait"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find(": 6 cases in 6 tasks"), std::string::npos) << r.out;
  std::vector<std::pair<long long, int>> events;  // time, +1 start / -1 end
  for (const StudyCase& c : cases) {
    events.push_back({std::stoll(harness::read_file(in_study(c.runid + ".start"))), 1});
    events.push_back({std::stoll(harness::read_file(in_study(c.runid + ".end"))), -1});
  }
  std::sort(events.begin(), events.end());
  int running = 0, most = 0;
  for (const auto& event : events) most = std::max(most, running += event.second);
  EXPECT_EQ(most, 2);
}

// Three tasks of two cases: one case done, three running, two waiting in
// their tasks. After cancel the done one keeps its record, the running ones
// are interrupted (or lost, should KillWait end them first), the waiting
// ones lost as CANCELLED, and nothing of theirs runs on.
TEST_F(Submit, CancelInTheMiddle) {
  const std::vector<std::string> sleeper{"stamp started", "sleep 600000", harness::kFinished};
  std::vector<StudyCase> cases{{"t0", "quick", {harness::kFinished}}, {"t0", "s1", sleeper},
                               {"t1", "s2", sleeper},                   {"t1", "w3", {harness::kFinished}},
                               {"t2", "s4", sleeper},                   {"t2", "w5", {harness::kFinished}}};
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
  for (const char* c : {"t0/s1", "t1/s2", "t2/s4"}) {
    const std::string outcome = rows.at(c).at("outcome");
    EXPECT_TRUE(outcome == "interrupted" || outcome == "lost") << c << ": " << outcome;
  }
  for (const char* c : {"t1/w3", "t2/w5"}) {
    EXPECT_EQ(rows.at(c).at("outcome"), "lost") << c;
    EXPECT_EQ(rows.at(c).at("slurm"), "CANCELLED") << c;
  }
  const std::string table = ksweep({"status", "study.txt"}).out;
  EXPECT_NE(table.find("lost (CANCELLED)"), std::string::npos) << table;
  // A task's processes end within KillWait of the cancel.
  for (int waited = 0; waited < 100 && !processes_in(dir).empty(); ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(processes_in(dir), std::vector<std::string>{});
  for (const StudyCase& c : cases)
    EXPECT_FALSE(sweep_study::lock_held(join(in_study(c.folder), c.runid + ".lck"))) << c.runid;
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
  EXPECT_EQ(row.at("outcome"), "interrupted") << row.at("slurm");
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
  // The task's ksweep first, then its korva and the engine; the tasks of
  // the other cases (still in theirs on a busy machine) are left alone.
  const auto parent_of = [](const std::string& pid) {
    // A process listed a moment ago may have ended since: it has none.
    const std::string stat = harness::read_file("/proc/" + pid + "/stat");
    if (stat.rfind(')') == std::string::npos) return std::string();
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string state, parent;
    fields >> state >> parent;
    return parent;
  };
  std::string task, korva;
  for (const std::string& pid : processes_in(dir)) {
    const std::string parent = parent_of(pid);
    if (harness::read_file("/proc/" + pid + "/cmdline").find(std::string("\0slow", 5)) != std::string::npos &&
        harness::read_file("/proc/" + parent + "/cmdline").find(std::string("\0task\0", 6)) != std::string::npos) {
      task = parent;
      korva = pid;
    }
  }
  ASSERT_FALSE(task.empty());
  ASSERT_EQ(kill(std::stoi(task), SIGKILL), 0);
  for (const std::string& pid : processes_in(dir))
    if (pid == korva || parent_of(pid) == korva) kill(std::stoi(pid), SIGKILL);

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
       "Error: bad.txt line 2: not a korva, cd, param or value line, a comment or a blank line"},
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
    EXPECT_EQ(row.at("slurm"), "") << name;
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
  EXPECT_EQ(rows.at("./after").at("slurm"), "TIMEOUT");
  EXPECT_NE(ksweep_in(time_limit_study(), {"status", "study.txt"}).out.find("lost (TIMEOUT)"), std::string::npos);
}

}  // namespace
