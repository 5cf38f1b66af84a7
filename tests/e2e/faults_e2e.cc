// Faults of the machine around a run (posix): a read-only or full working
// directory, files that cannot grow past a limit, and interrupt and
// termination signals in every phase of a run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/site.h"

#ifndef _WIN32

namespace {

using harness::join;
using harness::read_file;

harness::ProcessResult shell(const std::string& script, const std::string& cwd,
                             const std::vector<std::string>& args = {}) {
  std::vector<std::string> all = {"-c", script, harness::korva_exe()};
  all.insert(all.end(), args.begin(), args.end());
  return harness::run_program("/bin/sh", all, cwd);
}

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class Faults : public SiteTest {
 protected:
  void SetUp() override {
    SiteTest::SetUp();
    harness::write_input(in_run("case.inp"), {"rep the new report\\n", harness::kFinished});
  }
  void TearDown() override {
    if (mounted) shell("umount \"$1\"", site.root, {site.run});
    SiteTest::TearDown();
  }

  // The run folder becomes a small file system of its own; false (the test
  // is skipped) where this process may not mount one.
  bool mount_run_folder(const std::string& size) {
    const harness::ProcessResult r =
        shell("[ \"$(id -u)\" = 0 ] && mount -t tmpfs -o size=" + size + " tmpfs \"$1\"", site.root, {site.run});
    mounted = r.status == 0;
    return mounted;
  }

  // The files of an earlier run, and what they hold.
  std::vector<std::string> put_earlier() const {
    std::vector<std::string> all;
    harness::write_input(in_run("case.inp"), {"rep the new report\\n", harness::kFinished});
    for (const char* name : {"case.def", "case.log", "case.rep", "case.sta", "case.cmd"})
      harness::write_file(in_run(name), std::string("earlier ") + name + "\n");
    return contents();
  }
  std::vector<std::string> contents() const {
    std::vector<std::string> all;
    for (const std::string& name : harness::list_dir(site.run)) all.push_back(name + "=" + read_file(in_run(name)));
    return all;
  }

  bool mounted = false;
};

// Root writes to a read-only directory only through a read-only mount.
TEST_F(Faults, ReadOnlyWorkingDirectoryRefusesTheRunidAndTouchesNothing) {
  if (!mount_run_folder("1m")) GTEST_SKIP() << "not root, or no tmpfs mount allowed: a read-only directory cannot be made";
  const std::vector<std::string> before = put_earlier();
  ASSERT_EQ(shell("mount -o remount,ro \"$1\"", site.root, {site.run}).status, 0);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"case"}, {"case", "/log"}, {"case", "/batch", "/getridof"}}) {
    const harness::ProcessResult r = harness::run_korva(args, site.run);
    EXPECT_EQ(r.status, 1) << args.size() << "\n" << r.err;
    EXPECT_EQ(r.err, "Error: bad runid case\n"
                     "       because the probe file case.tmp could not be created: Read-only file system\n");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(contents(), before);
  }
}

// A full disk: the run definition cannot be written, which ends the run
// before the engine; the earlier definition, log and report stay whole.
TEST_F(Faults, FullFileSystemKeepsTheEarlierFiles) {
  if (!mount_run_folder("256k")) GTEST_SKIP() << "not root, or no tmpfs mount allowed: no full file system can be made";
  put_earlier();
  shell("dd if=/dev/zero of=filler bs=4096 2>/dev/null; true", site.run);
  const std::string earlier_def = read_file(in_run("case.def"));
  const std::string earlier_log = read_file(in_run("case.log"));
  const std::string earlier_rep = read_file(in_run("case.rep"));
  const harness::ProcessResult r = harness::run_korva({"case", "/log"}, site.run);
  EXPECT_EQ(r.status, harness::kFatalStatus) << r.err;
  EXPECT_TRUE(holds(r.err, "Could not open case.def for writing\n")) << r.err;
  EXPECT_EQ(read_file(in_run("case.def")), earlier_def);
  EXPECT_EQ(read_file(in_run("case.log")), earlier_log);
  EXPECT_EQ(read_file(in_run("case.rep")), earlier_rep);
  EXPECT_FALSE(harness::exists(in_run("case.def~")));
  EXPECT_FALSE(harness::exists(in_run("engine.args"))) << "the engine ran on a definition it was not given";
  EXPECT_FALSE(harness::exists(in_run("case.lck")));
}

// Files that cannot grow past a limit (RLIMIT_FSIZE, its signal ignored):
// a write fails half-way without any need of root.
TEST_F(Faults, WritesThatFailHalfWayKeepTheEarlierFiles) {
  const std::string limited = "ulimit -f 1 && trap '' XFSZ && exec \"$0\" \"$@\"";
  // A definition longer than the limit: the /defaults value stands in it
  // unchanged.
  std::string defaults;
  while (defaults.size() < 1000) defaults += "./";
  defaults += "defaults.txt";
  harness::write_file(in_run("defaults.txt"), "defaults\n");
  std::vector<std::string> before = put_earlier();
  harness::ProcessResult r = shell(limited, site.run, {"case", "/log", "/defaults", defaults, "/dlopt", defaults});
  EXPECT_EQ(r.status, harness::kFatalStatus) << r.err;
  EXPECT_TRUE(holds(r.err, "Could not open case.def for writing\n")) << r.err;
  EXPECT_EQ(read_file(in_run("case.def")), "earlier case.def\n");
  EXPECT_EQ(read_file(in_run("case.log")), "earlier case.log\n");
  EXPECT_FALSE(harness::exists(in_run("case.def~")));
  EXPECT_FALSE(harness::exists(in_run("engine.args")));

  // A log that outgrows the limit: the engine's output fills it, korva's own
  // lines after it fail, and the earlier log is kept beside the cut one.
  harness::write_input(in_run("case.inp"), {"print " + std::string(1500, 'p') + "\\n", harness::kFinished});
  r = shell(limited, site.run, {"case", "/log"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(in_run("case.sta")), "F - korinp=case\n");
  EXPECT_EQ(read_file(in_run("case.log")), "earlier case.log\n");
  EXPECT_TRUE(holds(read_file(in_run("case.log2")), "Runid is case\n"));

  // The same run within the limit moves its log into place as always.
  harness::write_input(in_run("case.inp"), {harness::kFinished});
  r = shell(limited, site.run, {"case", "/log"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(holds(read_file(in_run("case.log")), "Total problem time for: korva case /log\n"));
  EXPECT_FALSE(harness::exists(in_run("case.log2")));
}

// Interrupts and termination requests sent to korva again and again, from
// the moment it catches them (its first statement) to its end, in a run
// that goes through every phase: the log, the timer, the engine, the report,
// the cleanup agent; and while the help waits for Enter. korva passes them
// on to the engine, finishes every step and then ends by the first one.
TEST_F(Faults, SignalsInEveryPhaseLeaveKorvaRunningToItsEnd) {
  // The report's parts are an earlier run's, there before the run: the
  // engine may be stopped before it does anything, and they stay unjoined.
  harness::write_input(in_run("case.inp"), {"await never.flag", harness::kFinished});
  harness::write_file(in_run("case.rp1"), "one\n");
  harness::write_file(in_run("case.rp2"), "two\n");
  // Waits until korva catches SIGTERM (bit 15 of SigCgt), then signals it
  // until it has ended.
  const std::string signal_loop =
      "i=0; while :; do\n"
      "  m=$(sed -n 's/^SigCgt:[[:space:]]*//p' /proc/$pid/status 2>/dev/null)\n"
      "  [ -n \"$m\" ] && [ $(( 0x$m & 0x4000 )) -ne 0 ] && break\n"
      "  i=$((i+1)); [ $i -gt 100000 ] && break\n"
      "done\n"
      "n=0; while kill -INT $pid 2>/dev/null && kill -TERM $pid 2>/dev/null; do n=$((n+1)); done\n"
      "wait $pid; echo \"korva status $? after $n rounds\"\n";
  harness::ProcessResult r = shell("\"$0\" case /log /getridof & pid=$!\n" + signal_loop, site.run);
  EXPECT_TRUE(holds(r.out, "korva status 130 after ")) << r.out << r.err;
  EXPECT_FALSE(holds(r.out, "after 0 rounds")) << r.out;
  // The engine stopped before it wrote its code.
  EXPECT_EQ(read_file(in_run("case.sta")), "3 - korinp=case\n");
  EXPECT_FALSE(harness::exists(in_run("case.rep")));
  EXPECT_EQ(read_file(in_run("case.rp1")) + read_file(in_run("case.rp2")), "one\ntwo\n");
  const std::string log = read_file(in_run("case.log"));
  EXPECT_TRUE(holds(log, "Runid is case\n")) << log;
  EXPECT_TRUE(holds(log, "Total problem time for: korva case /log /getridof\n")) << log;
  EXPECT_FALSE(harness::exists(in_run("case.fil")));
  EXPECT_FALSE(harness::exists(in_run("case.lck")));

  // The help, 50 lines, waits twice for Enter, which comes late.
  std::string help;
  for (int i = 1; i <= 50; ++i) help += "help line " + std::to_string(i) + "\n";
  harness::write_file(join(join(site.top, "xeq"), "korva.help"), help);
  r = shell("(sleep 0.5; echo; sleep 0.5; echo) | \"$0\" /? 2>help.err & pid=$!\n" + signal_loop, site.run);
  EXPECT_TRUE(holds(r.out, "korva status 130 after ")) << r.out << r.err;
  const std::string shown = read_file(in_run("help.err"));
  EXPECT_TRUE(holds(shown, "help line 50\n")) << shown;
}

// The engine killed from outside: korva goes on, says so, and the seeded
// code stands.
TEST_F(Faults, EngineKilledFromOutside) {
  harness::write_input(in_run("case.inp"), {"write started.flag x", "await never.flag", harness::kFinished});
  const harness::ProcessResult r = shell(
      "\"$0\" case /log & pid=$!\n"
      "i=0; while [ ! -f started.flag ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\n"
      "kill -KILL $(cat /proc/$pid/task/$pid/children)\n"
      "wait $pid; echo \"korva status $?\"\n",
      site.run);
  EXPECT_EQ(r.out, "korva status 0\n") << r.err;
  EXPECT_EQ(r.err, "korva: the engine ended with signal 9 (Killed)\n");
  EXPECT_EQ(read_file(in_run("case.sta")), "3 - korinp=case\n");
  EXPECT_TRUE(holds(read_file(in_run("case.log")), "Total problem time for: korva case /log\n"));
}

}  // namespace

#endif
