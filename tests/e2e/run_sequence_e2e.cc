// Whole runs of the real korva with the stand-in engine: the log, the
// /uniqueappid rule, the cleanup agent, refusals, the order of the lines,
// engines that fail, signals, and the demo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/site.h"

namespace {

using harness::exists;
using harness::join;
using harness::read_file;
using harness::text_mode;
using harness::lines_of;

class RunSequence : public SiteTest {};

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(RunSequence, LogFollowsLogBatchAndGetridof) {
  harness::write_input(in_run("case.inp"), {harness::kFinished});
  enum class Log { earlier, this_run };
  struct Row {
    std::vector<std::string> options;
    bool console;  // the progress lines on standard output
    Log log;       // what <runid>.log holds at the end
  };
  const Row rows[] = {
      {{}, true, Log::earlier},
      {{"getridof"}, true, Log::earlier},
      {{"/log"}, false, Log::this_run},
      {{"getridof", "/log"}, false, Log::this_run},
      {{"/batch"}, false, Log::this_run},
      {{"getridof", "/batch"}, false, Log::earlier},  // the log is removed, the earlier one left
      {{"/batch", "/log", "/getridof"}, false, Log::this_run},
  };
  // The rows take the runids r0 to r6, so no row can pass on files that another row left in the
  // shared run folder.
  int n = 0;
  for (const Row& row : rows) {
    const std::string runid = "r" + std::to_string(n++);
    // This is both the failure label and the expected tail of the total time line. Row 3 gives "r3
    // getridof /log", and korva must print "korva case r3 getridof /log", with the words in the
    // order they were given.
    std::string what = runid;
    for (const std::string& o : row.options) what += " " + o;
    const std::string earlier = "an earlier log\n";
    // A log is put in place first because a run without a log of its own must leave it untouched.
    // Without it, a log left alone and a log never made would look the same.
    harness::write_file(in_run(runid + ".log"), earlier);

    std::vector<std::string> args = {"case", runid};
    args.insert(args.end(), row.options.begin(), row.options.end());
    const harness::ProcessResult r = korva(args);
    EXPECT_EQ(r.status, 0) << what << "\n" << r.err;

    const std::string runid_line = "Runid is " + runid + "\n";
    if (row.console) {
      EXPECT_TRUE(holds(r.out, text_mode(runid_line))) << what << ": " << r.out;
      EXPECT_TRUE(holds(r.out, "Total problem time for: korva case " + what)) << what << ": " << r.out;
    } else {
      EXPECT_EQ(r.out, "") << what;
    }
    // The log grows under the name .log2 and becomes .log only at the end, so none may remain, not
    // even where getridof with /batch drops this run's log.
    EXPECT_FALSE(exists(in_run(runid + ".log2"))) << what;
    const std::string log = read_file(in_run(runid + ".log"));
    if (row.log == Log::earlier) {
      EXPECT_EQ(log, earlier) << what;
    } else {
      // The runid line must be the very first thing in the file. With the check for the earlier
      // text below, this shows that the old log was replaced and not appended to.
      EXPECT_EQ(log.substr(0, text_mode(runid_line).size()), text_mode(runid_line)) << what << ": " << log;
      EXPECT_TRUE(holds(log, text_mode("Total problem time for: korva case " + what + "\n"))) << what << ": " << log;
      EXPECT_FALSE(holds(log, earlier)) << what;
    }
    EXPECT_EQ(read_file(in_run(runid + ".sta")), text_mode("F - korinp=case\n")) << what;
  }
}

TEST_F(RunSequence, UniqueAppIdReachesTheEngineOnlyForMulticaseOrEmbedded) {
  harness::write_input(in_run("case.inp"), {harness::kFinished});
  struct Row {
    std::vector<std::string> options;
    std::vector<std::string> engine_args;  // after argv[0]
  };
  // An id alone is dropped, and /multicase without an id adds nothing. Written with "=" or as two
  // words, the id reaches the engine as two arguments, and the option that let it through is not
  // passed on.
  const Row rows[] = {
      {{"/uniqueappid=abc"}, {"r1"}},
      {{"/uniqueappid=abc", "/multicase"}, {"r1", "/uniqueappid", "abc"}},
      {{"/embeddedai", "/uniqueappid", "abc"}, {"r1", "/uniqueappid", "abc"}},
      {{"/multicase"}, {"r1"}},
  };
  for (const Row& row : rows) {
    std::vector<std::string> args = {"case", "r1"};
    args.insert(args.end(), row.options.begin(), row.options.end());
    const harness::ProcessResult r = korva(args);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> got = harness::read_args(in_run("engine.args"));
    // This has to stop the test, since erasing the first element of an empty vector is undefined.
    ASSERT_FALSE(got.empty()) << "the engine did not run";
    got.erase(got.begin());
    EXPECT_EQ(got, row.engine_args) << row.options[0];
  }
}

TEST_F(RunSequence, CleanupAgentByWordOrOptionWhenInstalled) {
  for (const bool agent : {true, false}) {
    harness::InstallParts parts;
    parts.agent = agent;
    reinstall(parts);
    harness::write_input(in_run("case.inp"), {harness::kFinished});
    struct Request {
      std::vector<std::string> args;
      const char* runid;
      const char* mode;
    };
    // In the second request getridof stands where a runid could, yet it is taken as the cleanup
    // word, so the runid falls back to the input name, "case". The third shows that the option
    // form ignores letter case.
    const Request requests[] = {
        {{"case", "r1", "getridof"}, "r1", "/nowait"},
        {{"case", "getridof", "/mm"}, "case", "SAVEMM"},
        {{"case", "r1", "/GETRIDOF"}, "r1", "/nowait"},
    };
    for (const Request& request : requests) {
      // The requests share one folder, so an agent.args from the request before would otherwise
      // pass for this one's.
      harness::remove_tree(in_run("agent.args"));
      const harness::ProcessResult r = korva(request.args);
      const std::string what = request.args[1] + " " + request.args[2] + (agent ? " with agent" : " without agent");
      EXPECT_EQ(r.status, 0) << what << "\n" << r.err;
      EXPECT_EQ(r.err, "") << what;
      EXPECT_TRUE(holds(r.out, "Total problem time for: korva case")) << what;
      if (!agent) {
        // Without an agent the request is passed over silently: the run still ends with status 0
        // and nothing on standard error.
        EXPECT_FALSE(exists(in_run("agent.args"))) << what;
        continue;
      }
      const std::vector<std::string> got = harness::read_args(in_run("agent.args"));
      // The checks below index four arguments: the agent's own path, the runid, the mode and
      // "OUT".
      ASSERT_EQ(got.size(), 4u) << what;
      EXPECT_TRUE(holds(got[0], "getridof.exe")) << got[0];
      EXPECT_EQ(got[1], request.runid) << what;
      EXPECT_EQ(got[2], request.mode) << what;
      EXPECT_EQ(got[3], "OUT") << what;
    }
  }
}

TEST_F(RunSequence, RefusedPreparationLeavesTheLogAndTheTimeFile) {
  harness::write_input(in_run("case.inp"), {harness::kFinished});
  // The defaults file does not exist, so korva gives up after opening the log but before starting
  // the engine.
  const harness::ProcessResult r = korva({"case", "r1", "/log", "/defaults=missing.def"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(holds(r.err, text_mode("\nSorry, you have selected to use a supplemental DEFAULTS file:\n\tmissing.def\n")))
      << r.err;
  // The log stays under its working name with only its first line, because the move to .log
  // belongs to a run that is carried through.
  EXPECT_EQ(read_file(in_run("r1.log2")), text_mode("Runid is r1\n"));
  EXPECT_FALSE(exists(in_run("r1.log")));
  EXPECT_EQ(read_file(in_run("r1.fil")).size(), 8u) << "the run's one time mark";
  EXPECT_FALSE(exists(in_run("engine.args")));
  EXPECT_FALSE(exists(in_run("r1.lck")));
}

TEST_F(RunSequence, TotalTimeLineQuotesAnInputHoldingABlank) {
  harness::write_input(in_run("my case.inp"), {harness::kFinished});
  // The input is given with its extension, but the total time line shows it without, in quotes
  // because of the blank.
  const harness::ProcessResult r = korva({"my case.inp", "run1", "/batch"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(holds(read_file(in_run("run1.log")),
                    text_mode("\nTotal problem time for: korva \"my case\" run1 /batch\n")))
      << read_file(in_run("run1.log"));
}

TEST_F(RunSequence, LoggedRunHoldsItsLinesInOrder) {
  harness::write_input(in_run("case.inp"), {"print engine says hello\\n", harness::kFinished});
  // No runid is given, so the files take the input's name, as in case.log.
  const harness::ProcessResult r = korva({"case", "/log"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  const std::string log = read_file(in_run("case.log"));
  const std::vector<std::string> lines = lines_of(log);
  ASSERT_EQ(lines.size(), 8u) << log;
  EXPECT_EQ(lines[0], "Runid is case");
  EXPECT_TRUE(harness::is_clock_line(lines[1])) << lines[1];  // the engine starts
  EXPECT_EQ(lines[2], "engine says hello");
  EXPECT_TRUE(harness::is_clock_line(lines[3])) << lines[3];  // the engine has ended
  EXPECT_TRUE(harness::is_elapsed_line(lines[4])) << lines[4];
  EXPECT_EQ(lines[5], "Total problem time for: korva case /log");
  EXPECT_TRUE(harness::is_clock_line(lines[6])) << lines[6];
  EXPECT_TRUE(harness::is_elapsed_line(lines[7])) << lines[7];
  // korva's own lines are text lines of the platform.
  EXPECT_TRUE(holds(log, text_mode("Runid is case\n")));
  EXPECT_TRUE(holds(log, text_mode("Total problem time for: korva case /log\n")));
  EXPECT_FALSE(exists(in_run("case.fil"))) << "the timer's stop removes the time file";
}

TEST_F(RunSequence, EngineThatCrashesOrCannotStartStillGetsAFinalStatus) {
  for (const bool installed : {true, false}) {
    harness::InstallParts parts;
    parts.engine = installed;
    reinstall(parts);
    // The crash comes before the finishing directive, so the engine never writes a completion code
    // of its own.
    harness::write_input(in_run("case.inp"), {"crash", harness::kFinished});
    const harness::ProcessResult r = korva({"case"});
    const char* what = installed ? "crashing engine" : "no engine";
    // A crash of the engine does not show in korva's exit status, only in the .sta file. An engine
    // that cannot be started gives 3.
    EXPECT_EQ(r.status, installed ? 0 : 3) << what << "\n" << r.err;
    // The seeded completion code 32 stands: status "3".
    EXPECT_EQ(read_file(in_run("case.sta")), text_mode("3 - korinp=case\n")) << what;
    EXPECT_EQ(read_file(in_run("case.cod")), text_mode("SET KORCOD=32\n")) << what;
    EXPECT_TRUE(holds(r.out, text_mode("Total problem time for: korva case\n"))) << what << ": " << r.out;
    if (!installed) {
      // Only the nine characters of the prefix are compared, as the system's error text follows
      // them.
      EXPECT_EQ(r.err.substr(0, 9), "spawnvp: ") << r.err;
    }
    EXPECT_FALSE(exists(in_run("case.lck"))) << what;
  }
}

// An engine that crashes into the system's crash handling (on Windows a
// debugger that keeps the inherited log open a while): the log ends as
// <runid>.log all the same.
TEST_F(RunSequence, LogOfAnEngineLeftToTheCrashHandlerIsMovedIntoPlace) {
  // The line is printed before the fault, so it must still be found in the log after the move.
  harness::write_input(in_run("crash.inp"), {"print engine working\\n", "fault"});
  const harness::ProcessResult r = korva({"crash", "/log"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(in_run("crash.sta")), text_mode("3 - korinp=crash\n"));
  EXPECT_FALSE(exists(in_run("crash.log2")));
  const std::string log = read_file(in_run("crash.log"));
  EXPECT_TRUE(holds(log, text_mode("engine working\n"))) << log;
  EXPECT_TRUE(holds(log, "Total problem time for: korva crash /log")) << log;
}

#ifndef _WIN32
// Signals sent to korva (not to the engine) while the engine waits, which
// korva passes on, and a Ctrl-C to the whole process group: the engine
// stops, korva finishes the run and then ends by the first signal.
TEST_F(RunSequence, InterruptAndTerminationDoNotStopKorva) {
  // The engine reports that it is up through started.flag and then waits for go.flag, which the
  // test never creates. A final status F would mean that it had run on to its end instead of being
  // stopped.
  harness::write_input(in_run("case.inp"),
                         {"write started.flag x", "await go.flag", harness::kFinished});
  struct Row {
    const char* what;
    const char* signal_it;  // shell commands; $pid is korva, which leads its own process group
    const char* final_status;
  };
  // In the second row "--" ends the options of kill, so that the negative number is read as a
  // process group.
  const Row rows[] = {
      {"SIGINT and SIGTERM to korva", "kill -INT $pid; kill -TERM $pid", "3 - korinp=case\n"},
      {"Ctrl-C to the process group", "/usr/bin/kill -INT -- -$pid", "3 - korinp=case\n"},
  };
  for (const Row& row : rows) {
    // A started.flag left by the row before would end the shell's wait at once, and the signal
    // could come before the engine is up.
    harness::remove_tree(in_run("started.flag"));
    harness::remove_tree(in_run("go.flag"));
    // The program path after the script becomes $0, so it needs no quoting inside the text. setsid
    // makes korva the leader of its own group, which keeps the group signal away from the shell
    // and the test. The loop waits at most 600 times 0.05 s, about 30 seconds.
    const std::string script =
        "setsid \"$0\" case /log & pid=$!\n"
        "i=0; while [ ! -f started.flag ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\n" +
        std::string(row.signal_it) +
        "\n"
        "wait $pid; echo \"korva status $?\"\n";
    const harness::ProcessResult r =
        harness::run_program("/bin/sh", {"-c", script, harness::korva_exe()}, site.run);
    // The shell reports 128 plus the signal number, so 130 is SIGINT (2). In the first row SIGTERM
    // follows, and 143 would mean that the later signal had won.
    EXPECT_EQ(r.out, "korva status 130\n") << row.what << "\n" << r.err;
    EXPECT_EQ(read_file(in_run("case.sta")), row.final_status) << row.what;
    // The total time line comes after the engine has ended, so it shows that korva went on to
    // finish the run.
    EXPECT_TRUE(holds(read_file(in_run("case.log")), "\nTotal problem time for: korva case /log\n")) << row.what;
    EXPECT_FALSE(exists(in_run("case.lck"))) << row.what;
  }
}

TEST(Demo, RunsAndExplainsTheRun) {
  const std::string demo = join(join(harness::source_dir(), "scripts"), "demo.sh");
  const harness::ProcessResult r =
      harness::run_program("/bin/sh", {demo, "--use-build", KORVA_BINARY_DIR}, harness::source_dir());
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // The demo prints the result files behind "  | ", so these parts check their contents as well as
  // the script's own words: completion code 1 goes with final status F.
  for (const char* part : {"korva ended with exit status 0", "  | F - korinp=sample", "  | KORCOD=1",
                           "  | Runid is sample", "  | Total problem time for: korva sample /log",
                           "sample.def", "sample.rep"})
    EXPECT_TRUE(holds(r.out, part)) << part << "\n" << r.out;
  // The demo works in demo/run below the build folder, and its run must have released the lock
  // there.
  EXPECT_FALSE(exists(join(join(join(KORVA_BINARY_DIR, "demo"), "run"), "sample.lck")));
}
#endif

}  // namespace
