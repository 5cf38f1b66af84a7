// What a batch script or a scheduler learns from korva: its exit status, the
// lines on standard error about an engine that did not start or ended
// abnormally, and an interrupt that ends korva once its steps are done.
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/harness/site.h"
#include "xeq/run_lock.h"

namespace {

using harness::read_file;
using harness::text_mode;

#ifdef _WIN32
const int kInterrupted = static_cast<int>(0xC000013A);  // STATUS_CONTROL_C_EXIT
const char* const kInterruptedEnd = "exception 0xC000013A";
const char* const kCrashEnd = "exception 0xC0000005";
#else
const int kInterrupted = 128 + SIGINT;
const char* const kInterruptedEnd = "signal 2 (Interrupt)";
const char* const kCrashEnd = "signal 11 (Segmentation fault)";
#endif

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class ExitStatus : public SiteTest {};

TEST_F(ExitStatus, EachStatusOfTheTable) {
  const std::string missing = "no such debugger.exe";
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::string> engine;  // the stand-in's directives
    bool has_engine;
    bool busy;  // the runid's lock is held by a live process
    bool registered;
    harness::EnvChanges env;
    int status;
    std::string err;   // standard error, exactly, or its start when ending in "..."
    const char* sta;   // the status file afterwards; null: none
  } rows[] = {
      {"help", {"/?"}, {}, true, false, true, {}, 0, "KORVA - submit one run...", nullptr},
      {"a run", {"case"}, {harness::kFinished}, true, false, true, {}, 0, "", "F - korinp=case\n"},
      {"refused", {"case", "/nosuch"}, {}, true, false, true, {}, 1, "Error: unrecognized option: /nosuch\n", nullptr},
      {"busy", {"case"}, {}, true, true, true, {}, 2,
       "Error: runid case is in use by process " + std::to_string(platform::process_id()) + " on ...", nullptr},
      {"engine not started", {"case"}, {}, false, false, true, {}, 3, "spawnvp: ...", "3 - korinp=case\n"},
      {"debugger not started", {"case", "/debug"}, {}, true, false, true, {{"ksdebug_exe", missing}}, 3,
       "korva: Unable to spawn " + missing + "...", "B - korinp=case\n"},
      {"interrupted", {"case"}, {"interrupt", harness::kFinished}, true, false, true, {}, kInterrupted,
       std::string("korva: the engine ended with ") + kInterruptedEnd + "\n", "3 - korinp=case\n"},
      {"fatal", {"case"}, {}, true, false, false, {}, harness::kFatalStatus,
       "Registry entry for KORTOP not found\n", nullptr},
  };
  for (const auto& row : rows) {
    reinstall({.engine = row.has_engine, .agent = true, .help = true, .script = true});
    if (!row.registered) harness::clear_registry();
    input("case.inp", row.engine);
    if (row.busy) {
      LockRecord holder;
      holder.pid = platform::process_id();
      holder.host = platform::host_name();
      holder.start = platform::time_now();
      holder.version = "38.0";
      harness::write_file(in_run("case.lck"), format_lock_line(holder));
    }
    const harness::ProcessResult r = korva(row.args, row.env, std::string(10, '\n'));
    EXPECT_EQ(r.status, row.status) << row.what << "\n" << r.err;
    std::string err = text_mode(row.err);
    if (!row.registered) err += harness::registry_file_line();
    if (err.size() >= 3 && err.compare(err.size() - 3, 3, "...") == 0) {
      EXPECT_EQ(r.err.substr(0, err.size() - 3), err.substr(0, err.size() - 3)) << row.what;
    } else {
      EXPECT_EQ(r.err, err) << row.what;
    }
    if (row.sta) {
      EXPECT_EQ(read_file(in_run("case.sta")), text_mode(row.sta)) << row.what;
    } else {
      EXPECT_FALSE(harness::exists(in_run("case.sta"))) << row.what;
    }
    // Whatever the status, korva leaves no lock of its own.
    if (!row.busy) {
      EXPECT_FALSE(harness::exists(in_run("case.lck"))) << row.what;
    }
  }
}

// An interrupted run still goes through every step before korva ends by the
// interrupt.
TEST_F(ExitStatus, InterruptedRunFinishesItsSteps) {
  input("case.inp", {"rp1 one\\n", "rp2 two\\n", "interrupt", harness::kFinished});
  const harness::ProcessResult r = korva({"case", "getridof", "/log"});
  EXPECT_EQ(r.status, kInterrupted) << r.err;
  EXPECT_EQ(read_file(in_run("case.rep")), "one\ntwo\n");
  EXPECT_EQ(read_file(in_run("case.sta")), text_mode("3 - korinp=case\n"));
  EXPECT_EQ(harness::read_args(in_run("agent.args")).size(), 4u);
  const std::string log = read_file(in_run("case.log"));
  EXPECT_TRUE(holds(log, "Total problem time for: korva case getridof /log")) << log;
  EXPECT_FALSE(harness::exists(in_run("case.log2")));
  EXPECT_FALSE(harness::exists(in_run("case.fil")));
  EXPECT_FALSE(harness::exists(in_run("case.lck")));
}

// One line on standard error after an engine that ended abnormally; the run
// goes on as after any engine, with exit status 0, and standard output gets
// nothing more.
TEST_F(ExitStatus, AbnormalEndOfTheEngine) {
  const struct {
    const char* what;
    std::vector<std::string> engine;
    std::string err;
    const char* sta;
  } rows[] = {
      {"crash", {"crash", harness::kFinished}, std::string("korva: the engine ended with ") + kCrashEnd + "\n",
       "3 - korinp=case\n"},
      {"exit status", {harness::kFinished, "exit 3"}, "korva: the engine ended with exit status 3\n",
       "F - korinp=case\n"},
      {"normal end", {harness::kFinished, "exit 0"}, "", "F - korinp=case\n"},
  };
  for (const auto& row : rows) {
    reinstall({});
    input("case.inp", row.engine);
    const harness::ProcessResult r = korva({"case"});
    EXPECT_EQ(r.status, 0) << row.what;
    EXPECT_EQ(r.err, text_mode(row.err)) << row.what;
    EXPECT_FALSE(holds(r.out, "korva:")) << row.what << r.out;
    EXPECT_TRUE(holds(r.out, "Total problem time for: korva case")) << row.what << r.out;
    EXPECT_EQ(read_file(in_run("case.sta")), text_mode(row.sta)) << row.what;
  }
}

#ifndef _WIN32

harness::ProcessResult shell(const std::string& script, const std::string& cwd) {
  return harness::run_program("/bin/bash", {"-c", script, harness::korva_exe()}, cwd);
}

// Waits (at most a minute) until the engine has written started.flag.
const char* const kAwaitStart =
    "i=0; while [ ! -f started.flag ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done\n";

// Ctrl-C in a loop of runs: the loop's process group gets SIGINT during the
// first run, which finishes its steps; the loop goes no further.
TEST_F(ExitStatus, InterruptStopsAShellLoopAfterTheRunItHit) {
  input("s1.inp", {"write started.flag x", "await never.flag", harness::kFinished});
  for (const char* later : {"s2.inp", "s3.inp"}) input(later, {harness::kFinished});
  // Job control gives the loop a process group of its own, with SIGINT at
  // its default as at a terminal.
  const harness::ProcessResult r = shell(std::string("set -m\n") +
                                             "bash -c 'for c in s1 s2 s3; do \"$0\" $c /batch; done' \"$0\" &\n"
                                             "loop=$!\n" +
                                             kAwaitStart +
                                             "kill -INT -$loop\n"
                                             "wait $loop; echo \"loop status $?\"\n",
                                         site.run);
  EXPECT_EQ(r.out, "loop status 130\n") << r.err;
  EXPECT_EQ(read_file(in_run("s1.sta")), "3 - korinp=s1\n");
  EXPECT_TRUE(holds(read_file(in_run("s1.log")), "Total problem time for: korva s1 /batch\n"));
  EXPECT_FALSE(harness::exists(in_run("s2.sta")));
  EXPECT_FALSE(harness::exists(in_run("s3.sta")));
}

// A termination request to korva alone, as timeout --foreground sends it
// (here when timeout is itself told to stop, so that the moment is the
// test's): korva passes it on to the engine, finishes the run and ends by
// SIGTERM.
TEST_F(ExitStatus, TerminationOfKorvaAloneStopsTheEngine) {
  input("case.inp", {"write started.flag x", "await never.flag", harness::kFinished});
  harness::ProcessResult r = shell(std::string("timeout --foreground 600 \"$0\" case /log & t=$!\n") + kAwaitStart +
                                       "kill -TERM $t\n"
                                       "wait $t; echo \"timeout status $?\"\n",
                                   site.run);
  EXPECT_EQ(r.out, "timeout status 143\n") << r.err;
  EXPECT_EQ(read_file(in_run("case.sta")), "3 - korinp=case\n");
  EXPECT_TRUE(holds(read_file(in_run("case.log")), "Total problem time for: korva case /log\n"));
  EXPECT_FALSE(harness::exists(in_run("case.lck")));

  // The engine sends it to korva, its parent, itself: korva's own end is
  // the signal's.
  reinstall({});
  input("case.inp", {"signal-parent TERM", "await never.flag", harness::kFinished});
  r = korva({"case"});
  EXPECT_EQ(r.signal, SIGTERM) << r.status << r.err;
  EXPECT_EQ(r.err, "korva: the engine ended with signal 15 (Terminated)\n");
  EXPECT_EQ(read_file(in_run("case.sta")), "3 - korinp=case\n");
  EXPECT_TRUE(holds(r.out, "Total problem time for: korva case\n")) << r.out;
}

#endif

}  // namespace
