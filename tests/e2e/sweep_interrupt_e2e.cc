// ksweep stopped and stopping: one run of a case file at a time, ksweep
// killed and run again, interrupts of a case and of the sweep, and a time
// limit whose engine will not stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "tests/harness/site.h"
#include "tests/harness/sweep_study.h"

namespace {

using harness::join;

using sweep_study::Background;
using sweep_study::lock_held;
using sweep_study::Row;

using Sweep = sweep_study::SweepSite;

// One run of a case file at a time: a second is refused at once, naming
// the first, and records nothing; status still reads the study. The lock
// goes with a run that ends, and one that is killed leaves a lock that the
// next run takes over.
TEST_F(Sweep, ASecondRunOfOneCaseFileIsRefused) {
  inputs(".", {{"quick", {harness::kFinished}}, {"slow", {"await go", harness::kFinished}}});
  put("study.txt", "korva quick\nkorva slow\n");
  const std::string lock = in_run(join("study.txt.sweep", "run.lck"));
  const auto wait_for_slow = [&] {
    for (int waited = 0; waited < 600 && !lock_held(in_run("slow.lck")); ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return lock_held(in_run("slow.lck"));
  };
  {
    Background first;
    ASSERT_TRUE(first.start(site.run, {"run", "study.txt", "/jobs=2"}));
    ASSERT_TRUE(wait_for_slow());
    ASSERT_TRUE(lock_held(lock));
    // The time as korva's own refusal of a runid in use gives it.
    const std::string host = std::regex_replace(platform::host_name(), std::regex("[.^$|()\\[\\]{}*+?\\\\]"), "\\$&");
    const std::regex refusal("Error: study\\.txt is being run by process " + std::to_string(first.child.id) +
                             " on host " + host +
                             " since [0-9]{1,2}:[0-9]{2} (AM|PM) [A-Za-z]+, [A-Za-z]+ [0-9]{1,2}, [0-9]{4}" +
                             harness::kTextLineEnd);
    std::vector<std::vector<std::string>> refused{{"run", "study.txt"}, {"run", "study.txt", "/all"}};
    if (platform::kCaptureAvailable) refused.push_back({"submit", "study.txt"});
    for (const std::vector<std::string>& args : refused) {
      const harness::ProcessResult second = ksweep(args);
      EXPECT_EQ(second.status, 1) << args.back();
      EXPECT_EQ(second.out, "") << args.back();
      EXPECT_TRUE(std::regex_match(second.err, refusal)) << second.err;
    }
    const harness::ProcessResult during = ksweep({"status", "study.txt", "/tsv"});
    EXPECT_EQ(during.err, "");
    EXPECT_EQ(sweep_study::tsv_rows(during.out).at("./quick").at("attempts"), "1");
    put("go", "");
    ASSERT_TRUE(first.wait(60));
    EXPECT_EQ(first.end.exit_status, 0) << read("ksweep.out") << read("ksweep.err");
    EXPECT_FALSE(harness::exists(lock));
  }
  std::remove(in_run("go").c_str());

  Background killed;
  ASSERT_TRUE(killed.start(site.run, {"run", "study.txt", "/all", "/jobs=2"}));
  ASSERT_TRUE(wait_for_slow());
  platform::kill_child(killed.child);
  ASSERT_TRUE(killed.wait(60));
  EXPECT_TRUE(harness::exists(lock));
  // The killed run's korva finishes its case and lets its runid go.
  put("go", "");
  for (int waited = 0; waited < 600 && lock_held(in_run("slow.lck")); ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const harness::ProcessResult next = ksweep({"run", "study.txt"});
  EXPECT_EQ(next.status, 0) << next.out << next.err;
  EXPECT_EQ(next.err, harness::text_mode("Removing stale lock " + join("study.txt.sweep", "run.lck") + "\n"));
  EXPECT_FALSE(harness::exists(lock));
}

// Waits until count files of dir and its subfolders end with suffix.
bool wait_for_files(const std::string& dir, const std::string& suffix, std::size_t count) {
  const auto ends = [&](const std::string& name) {
    return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
  };
  for (int waited = 0; waited < 600; ++waited) {
    std::size_t n = 0;
    for (const std::string& name : harness::list_dir(dir)) {
      if (ends(name)) ++n;
      if (platform::is_directory(join(dir, name)))
        for (const std::string& inner : harness::list_dir(join(dir, name))) n += ends(inner);
    }
    if (n >= count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

TEST_F(Sweep, AfterKsweepIsKilledANewRunFinishesTheRest) {
  std::string text;
  for (int i = 0; i < 4; ++i) {
    inputs(".", {{"q" + std::to_string(i), {"stamp q" + std::to_string(i) + ".ran", harness::kFinished}}});
    text += "korva q" + std::to_string(i) + "\n";
  }
  inputs(".", {{"slow", {"await go", harness::kFinished}}});
  text += "korva slow\n";
  put("study.txt", text);
  Background sweep;
  ASSERT_TRUE(sweep.start(site.run, {"run", "study.txt", "/jobs=5"}));
  ASSERT_TRUE(wait_for_files(in_run("study.txt.sweep"), ".rec", 4));
  platform::kill_child(sweep.child);
  ASSERT_TRUE(sweep.wait(60));
  // A korva that outlived ksweep finishes and lets its runid go.
  put("go", "");
  for (int waited = 0; waited < 600 && lock_held(in_run("slow.lck")); ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  for (int i = 0; i < 4; ++i) std::remove(in_run("q" + std::to_string(i) + ".ran").c_str());

  const harness::ProcessResult r = ksweep({"run", "study.txt"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("4 of 5 cases done before, 1 to run"), std::string::npos) << r.out;
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(has("q" + std::to_string(i) + ".ran"));
}

// ksweep killed alone while it starts cases: no case's korva is left
// behind (on Windows, one made but never let run); each goes on to its end.
TEST_F(Sweep, KillingKsweepWhileItStartsCasesLeavesNoKorvaUnended) {
  std::string text;
  for (int i = 0; i < 40; ++i) {
    inputs(".", {{"k" + std::to_string(i), {"sleep 300", harness::kFinished}}});
    text += "korva k" + std::to_string(i) + "\n";
  }
  put("study.txt", text);
  for (int round = 0; round < 4; ++round) {
    Background sweep;
    ASSERT_TRUE(sweep.start(site.run, {"run", "study.txt", "/jobs=8", "/all"}, false));
    std::this_thread::sleep_for(std::chrono::milliseconds(900 + 70 * round));
    platform::kill_child(sweep.child);
    ASSERT_TRUE(sweep.wait(60)) << round;
    std::size_t left = 0;
    for (int waited = 0; waited < 600 && (left = harness::processes_of(harness::korva_exe())) > 0; ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(left, 0u) << "round " << round;
  }
}

// An engine that ends itself by an interrupt, first of five cases run one
// at a time: that case ends interrupted, with the interrupt in its why, and
// is retried as a transient outcome; the other cases run, and ksweep ends
// as a sweep that ran through, not as an interrupted one. The next run runs
// that case alone.
TEST_F(Sweep, AnInterruptThatEndsOneCaseIsThatCasesOutcome) {
  inputs(".", {{"hit", {"count hit.n", "interrupt"}}});
  std::string text = "korva hit\n";
  for (int i = 0; i < 4; ++i) {
    const std::string runid = "later" + std::to_string(i);
    inputs(".", {{runid, {"stamp " + runid + ".ran", harness::kFinished}}});
    text += "korva " + runid + "\n";
  }
  put("study.txt", text);
#ifdef _WIN32
  const std::string ended = "korva ended with exception 0xC000013A";
#else
  const std::string ended = "korva ended with signal 2 (" + std::string(strsignal(SIGINT)) + ")";
#endif
  const harness::ProcessResult r = ksweep({"run", "study.txt", "/jobs=1", "/retries=1", "/retry-wait=0"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("5 cases: 4 done, 1 interrupted"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Stopped"), std::string::npos) << r.out;
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(has("later" + std::to_string(i) + ".ran")) << i;
  const Row hit = status("study.txt").at("./hit");
  EXPECT_EQ(hit.at("outcome"), "interrupted");
  EXPECT_EQ(hit.at("attempts"), "2");
  EXPECT_NE(hit.at("why").find(ended + ", an interrupt that ksweep did not send"), std::string::npos) << hit.at("why");
  EXPECT_EQ(harness::lines_of(read("hit.n")).size(), 2u);

  const harness::ProcessResult again = ksweep({"run", "study.txt", "/jobs=1"});
  EXPECT_EQ(again.status, 1) << again.out << again.err;
  EXPECT_NE(again.out.find("4 of 5 cases done before, 1 to run"), std::string::npos) << again.out;
  EXPECT_NE(again.out.find("5 cases: 4 done, 1 interrupted"), std::string::npos) << again.out;
  EXPECT_EQ(harness::lines_of(read("hit.n")).size(), 3u);
}

// A case whose engine ignores the interrupt of its time limit is ended
// outright after the grace, with all it started; its record says so and
// keeps the completion code the engine wrote. The next case runs.
TEST_F(Sweep, ATimedOutCaseThatWillNotStopIsEndedAfterTheGrace) {
  inputs(".", {{"stubborn", {harness::kFinished, "ignore-interrupts", "stamp stubborn.started", "sleep 60000",
                             "stamp stubborn.ended"}},
               {"next", {"stamp next.ran", harness::kFinished}}});
  put("study.txt", "korva stubborn\nkorva next\n");
  const harness::ProcessResult r = ksweep({"run", "study.txt", "/jobs=1", "/timeout=1", "/timeout-grace=1"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  const std::map<std::string, Row> rows = status("study.txt");
  const Row& stubborn = rows.at("./stubborn");
  EXPECT_EQ(stubborn.at("outcome"), "timed out");
  EXPECT_EQ(stubborn.at("code"), "1");
  EXPECT_TRUE(std::regex_match(stubborn.at("why"), std::regex("timed out after 1 s; ended [0-9]+ s later")))
      << stubborn.at("why");
  EXPECT_TRUE(has("stubborn.started"));
  // Ended, not waited for: well before the engine would have ended, and
  // nothing of it left running.
  EXPECT_LT(std::stod(stubborn.at("wall")), 30) << stubborn.at("wall");
  EXPECT_EQ(rows.at("./next").at("outcome"), "done");
  EXPECT_TRUE(has("next.ran"));
  EXPECT_FALSE(lock_held(in_run("stubborn.lck")));
  std::size_t left = 0;
  for (int waited = 0; waited < 100 && (left = harness::processes_of(engine())) > 0; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(left, 0u);
  EXPECT_FALSE(has("stubborn.ended"));
}

#ifndef _WIN32
// SIGINT to ksweep: no new case starts, the running ones are interrupted and
// recorded, nothing is left running, and ksweep ends as by SIGINT.
TEST_F(Sweep, InterruptStopsTheSweep) {
  std::string text;
  for (int i = 0; i < 6; ++i) {
    const std::string runid = "s" + std::to_string(i);
    inputs(".", {{runid, {"stamp " + runid + ".started", "sleep 60000", harness::kFinished}}});
    text += "korva " + runid + "\n";
  }
  put("study.txt", text);
  Background sweep;
  ASSERT_TRUE(sweep.start(site.run, {"run", "study.txt", "/jobs=3"}));
  ASSERT_TRUE(wait_for_files(site.run, ".started", 3));
  ASSERT_TRUE(platform::interrupt_child(sweep.child, false));
  ASSERT_TRUE(sweep.wait(60));
  EXPECT_NE(platform::interrupt_of(sweep.end), 0) << sweep.end.exit_status << " " << sweep.end.signal;
  const std::string out = read("ksweep.out");
  EXPECT_NE(out.find("6 cases: 3 interrupted, 3 not run"), std::string::npos) << out;
  const std::map<std::string, Row> rows = status("study.txt");
  int interrupted = 0;
  for (int i = 0; i < 6; ++i) {
    const std::string runid = "s" + std::to_string(i);
    const bool started = has(runid + ".started");
    EXPECT_EQ(rows.at("./" + runid).at("outcome"), started ? "interrupted" : "not run") << runid;
    interrupted += started;
    // korva ended after its final status.
    EXPECT_FALSE(lock_held(in_run(runid + ".lck"))) << runid;
    if (started) {
      EXPECT_EQ(read(runid + ".sta").substr(0, 1), "3") << runid;
    }
  }
  EXPECT_EQ(interrupted, 3);
}
#endif

}  // namespace
