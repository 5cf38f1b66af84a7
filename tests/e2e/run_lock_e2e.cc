// The run lock, with the real korva: a second run of a busy runid is refused
// and changes nothing, stale locks are cleared, no exit leaves a lock behind,
// and many runs of distinct runids share one folder.
#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "tests/harness/site.h"
#include "xeq/run_lock.h"

namespace {

using harness::exists;
using harness::join;
using harness::read_file;
using harness::text_mode;

class RunLockE2e : public SiteTest {
 protected:
  // Every file of the run folder with its bytes.
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> files;
    for (const std::string& name : harness::list_dir(site.run)) files[name] = read_file(in_run(name));
    return files;
  }
  bool any_lock() const {
    for (const std::string& name : harness::list_dir(site.run))
      if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".lck") == 0) return true;
    return false;
  }
};

TEST_F(RunLockE2e, SecondRunOfABusyRunidIsRefusedAndChangesNothing) {
  harness::write_input(in_run("case.inp"), {"write started.flag x", "await go.flag", "print first run\\n",
                                              harness::kFinished});
  harness::write_file(in_run("r0.kspdf"), "an older problem\n");
  harness::write_file(in_run("r1.kspdf"), "the problem of r1\n");
  harness::ProcessResult first;
  std::thread first_run([&] { first = harness::run_korva({"case", "r1", "/log"}, site.run); });
  // However the checks below end, the first run is let go and waited for.
  struct LetGo {
    std::string flag;
    std::thread& run;
    ~LetGo() {
      harness::write_file(flag, "");
      if (run.joinable()) run.join();
    }
  } let_go{in_run("go.flag"), first_run};
  ASSERT_TRUE(harness::wait_for(in_run("started.flag"))) << "the first run's engine did not start";

  const std::map<std::string, std::string> before = snapshot();
  LockRecord holder;
  ASSERT_TRUE(parse_lock_line(read_file(in_run("r1.lck")), holder));
  // The same runid from another input and with other options: it would
  // write the log, the command file and the run definition file.
  harness::write_input(in_run("other.inp"), {harness::kFinished});
  const std::map<std::string, std::string> with_other = snapshot();
  const harness::ProcessResult second = korva({"other", "r1", "/batch"});
  // A restart from r0 onto r1 would copy r0's problem definition over r1's.
  const harness::ProcessResult restart = korva({"other", "r0", "r1", "/log"});
  const harness::ProcessResult restart_refused = korva({"other", "r0", "r1", "extra"});
  const std::map<std::string, std::string> after = snapshot();
  harness::write_file(in_run("go.flag"), "");
  first_run.join();

  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.out, "");
  const std::regex refusal("Error: runid r1 is in use by process " + std::to_string(holder.pid) + " on " +
                           std::regex_replace(holder.host, std::regex("[.^$|()\\[\\]{}*+?\\\\]"), "\\$&") +
                           " since [0-9]{1,2}:[0-9]{2} (AM|PM) [A-Za-z]+, [A-Za-z]+ [0-9]{1,2}, [0-9]{4}" +
                           harness::kTextLineEnd);
  EXPECT_TRUE(std::regex_match(second.err, refusal)) << second.err;
  EXPECT_EQ(restart.status, 1);
  EXPECT_TRUE(std::regex_match(restart.err, refusal)) << restart.err;
  EXPECT_EQ(restart_refused.status, 1);
  EXPECT_EQ(restart_refused.err.substr(0, text_mode("Error: unrecognized option: extra\n").size()),
            text_mode("Error: unrecognized option: extra\n"));
  EXPECT_EQ(after, with_other) << "the refused run touched a file of the first";
  EXPECT_EQ(before.size() + 1, with_other.size());

  EXPECT_EQ(first.status, 0) << first.err;
  const std::string log = read_file(in_run("r1.log"));
  EXPECT_EQ(log.substr(0, text_mode("Runid is r1\n").size()), text_mode("Runid is r1\n")) << log;
  EXPECT_NE(log.find("first run"), std::string::npos) << log;
  EXPECT_NE(log.find("Total problem time for: korva case r1 /log"), std::string::npos) << log;
  EXPECT_EQ(read_file(in_run("r1.sta")), text_mode("F - korinp=case\n"));
  EXPECT_NE(read_file(in_run("r1.cmd")).find("case"), std::string::npos);
  EXPECT_EQ(read_file(in_run("r1.cmd")).find("other"), std::string::npos);
  EXPECT_FALSE(exists(in_run("r1.lck")));
}

TEST_F(RunLockE2e, StaleLockOfADeadProcessIsRemovedAndTheRunGoesOn) {
  harness::write_input(in_run("case.inp"), {harness::kFinished});
  LockRecord dead;
  dead.pid = 999999999;  // far above any process id in use
  dead.host = platform::host_name();
  dead.user = "someone";
  dead.start = platform::time_now() - 7200;
  dead.version = "38.0";
  harness::write_file(in_run("r1.lck"), format_lock_line(dead));
  const harness::ProcessResult r = korva({"case", "r1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, text_mode("Removing stale lock r1.lck\n"));
  EXPECT_NE(r.out.find(text_mode("Runid is r1\n")), std::string::npos);
  EXPECT_EQ(read_file(in_run("r1.sta")), text_mode("F - korinp=case\n"));
  EXPECT_FALSE(exists(in_run("r1.lck")));
}

TEST_F(RunLockE2e, NoRefusalOrFatalExitLeavesALock) {
  harness::write_input(in_run("case.inp"), {harness::kFinished});
  harness::make_dir(in_run("sub"));
  harness::write_input(in_run(".inp"), {});
  struct Row {
    std::vector<std::string> args;
    int status;
    const char* message;  // the start of the message on standard error
  };
  const Row rows[] = {
      {{"nosuch", "r1"}, 1, "\nSorry, nosuch.inp not found."},
      {{"case", "r1", "/sponly", "/itonly"}, 1, "Error: /sponly and /itonly are incompatible\n"},
      {{"case", "r1", "/ucost=prices"}, 1, "Error: /ucost - prices.dat does not exist\n"},
      {{"case", "a.b"}, 1, "Error: runid a.b is not allowed\n"},
      {{"case", "sub/r1"}, 1, "Error: runid sub/r1 is not allowed\n"},
      {{"case", "r1", "/log", "/defaults=missing.def"}, 1, "\nSorry, you have selected to use a supplemental"},
      {{"case", "r1", "/sponly"}, 1, "Error: /sponly - r1.kspdf does not exist\n"},
      {{".inp"}, 1, ""},  // an empty runid: the help, and the lock ".lck" gone again
  };
  for (const Row& row : rows) {
    const harness::ProcessResult r = korva(row.args);
    EXPECT_EQ(r.status, row.status) << row.args[1];
    const std::string message = text_mode(row.message);
    EXPECT_EQ(r.err.substr(0, message.size()), message) << r.err;
    EXPECT_FALSE(any_lock()) << row.args[1];
    EXPECT_FALSE(exists(join(in_run("sub"), "r1.lck")));
  }
  // Fatal: the installation is not registered any more.
  harness::clear_registry();
  const harness::ProcessResult fatal = korva({"case", "r1"});
  EXPECT_EQ(fatal.status, harness::kFatalStatus) << fatal.err;
  EXPECT_EQ(fatal.err, text_mode("Registry entry for KORTOP not found\n") + harness::registry_file_line());
  EXPECT_FALSE(any_lock());
}

TEST_F(RunLockE2e, RunidInAMissingDirectoryIsABadRunid) {
  harness::write_input(in_run("case.inp"), {harness::kFinished});
  const std::map<std::string, std::string> before = snapshot();
  const harness::ProcessResult r = korva({"case", "nodir/r1", "/log"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, text_mode("Error: bad runid nodir/r1\n"));
  EXPECT_EQ(snapshot(), before);
  EXPECT_FALSE(exists(in_run("nodir")));
}

// Runs of one runid started at once: the one that takes the lock holds its
// engine until every other has ended, which each does by its refusal. Were a
// second run let in, it would wait for the engine's flag too, and the test
// would fail when the harness stops the hung runs.
TEST_F(RunLockE2e, RunsOfOneRunidStartedAtOnceGetOneLock) {
  harness::write_input(in_run("case.inp"), {"await go.flag", harness::kFinished});
  constexpr int kRuns = 8;
  std::vector<harness::ProcessResult> results(kRuns);
  std::mutex mutex;
  std::condition_variable one_ended;
  int finished = 0;
  int refused = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < kRuns; ++i) {
    threads.emplace_back([&, i] {
      const harness::ProcessResult r = harness::run_korva({"case", "r1", "/log"}, site.run);
      const std::lock_guard<std::mutex> hold(mutex);
      results[i] = r;
      ++finished;
      refused += r.status == 1 ? 1 : 0;
      one_ended.notify_all();
    });
  }
  int refused_while_held = 0;
  {
    std::unique_lock<std::mutex> hold(mutex);
    one_ended.wait(hold, [&] { return finished >= kRuns - 1; });
    refused_while_held = refused;
  }
  harness::write_file(in_run("go.flag"), "");
  for (std::thread& t : threads) t.join();

  EXPECT_EQ(refused_while_held, kRuns - 1);
  int done = 0;
  for (const harness::ProcessResult& r : results) {
    if (r.status == 0) {
      ++done;
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.status, 1);
      const std::string head = "Error: runid r1 is in use by process ";
      EXPECT_EQ(r.err.substr(0, head.size()), head) << r.err;
    }
  }
  EXPECT_EQ(done, 1);
  EXPECT_EQ(read_file(in_run("r1.sta")), text_mode("F - korinp=case\n"));
  EXPECT_FALSE(any_lock());
}

// Fifty runs at once, one runid each, in one folder.
TEST_F(RunLockE2e, FiftyConcurrentRunsOfDistinctRunidsAllFinish) {
  harness::write_input(in_run("case.inp"), {"sleep 200", harness::kFinished});
  constexpr int kRuns = 50;
  std::vector<harness::ProcessResult> results(kRuns);
  std::vector<std::thread> threads;
  for (int i = 0; i < kRuns; ++i) {
    threads.emplace_back([&, i] {
      results[i] = harness::run_korva({"case", "c" + std::to_string(i), "/batch"}, site.run);
    });
  }
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kRuns; ++i) {
    const std::string runid = "c" + std::to_string(i);
    EXPECT_EQ(results[i].status, 0) << runid << ": " << results[i].err;
    EXPECT_EQ(results[i].err, "") << runid;
    EXPECT_EQ(read_file(in_run(runid + ".sta")), text_mode("F - korinp=case\n")) << runid;
    const std::string log = read_file(in_run(runid + ".log"));
    EXPECT_EQ(log.substr(0, text_mode("Runid is " + runid + "\n").size()), text_mode("Runid is " + runid + "\n"))
        << runid;
    EXPECT_NE(log.find("Total problem time for: korva case " + runid + " /batch"), std::string::npos) << runid;
  }
  EXPECT_FALSE(any_lock());
}

}  // namespace
