// The files around the engine run: the completion code and the final status,
// the stale results of an earlier run, the report joined from its parts, the
// script-input rotation, and run names that a command interpreter would
// have taken for commands.
#include <gtest/gtest.h>

#include "tests/harness/site.h"

namespace {

using harness::join;

class RunStatus : public SiteTest {};

TEST_F(RunStatus, CompletionCodeGivesTheFinalStatus) {
  const struct {
    std::vector<std::string> directives;
    std::string status;  // the final line, without its line end; "" for an empty file
  } cases[] = {
      {{}, "3"},
      {{"cod SET KORCOD=5\\n"}, ""},
      {{"cod KORCOD=13\\nKORRTYP=1\\n"}, "3"},
      {{"cod KORRTYP=1\\nKORCOD=12"}, "F"},  // a last line without a line end
      {{"cod KORCOD=12 KORRTYP=2\\n"}, "3"},
      {{"cod KORRTYP=2\\nKORCOD=13\\n"}, ""},
      {{"cod KORCOD=4 KORRTYP=1\\n"}, "F"},
      {{"cod KORCOD=3\\nKORCOD=33\\n"}, "3"},
      {{"cod KORCOD=-1\\nKORRTYP=1\\n"}, "F"},
      {{"cod nothing of ours\\n"}, "3"},
      {{"demo"}, "F"},
      {{"crash"}, "3"},
      {{"cod KORCOD=2\\n", "exit 9"}, "F"},
  };
  for (const auto& c : cases) {
    input("case1.inp", c.directives);
    const harness::ProcessResult r = korva({"case1"});
    EXPECT_EQ(r.status, 0) << c.directives.at(0) << r.err;
    EXPECT_EQ(read("case1.sta"), c.status.empty() ? "" : harness::text_mode(c.status + " - korinp=case1\n"))
        << c.directives.at(0);
  }
}

TEST_F(RunStatus, StatusNamesTheInputStem) {
  harness::make_dir(in_run("sub"));
  put(join("sub", "c2.inp"), "* an input below the working directory\n");
  const harness::ProcessResult r = korva({join("sub", "c2"), "r2"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read("r2.sta"), harness::text_mode("3 - korinp=" + join("sub", "c2") + "\n"));
  EXPECT_EQ(read("r2.cod"), harness::text_mode("SET KORCOD=32\n"));

  // The completion-code file gone after the run: the begin line stays.
  input("my case.inp", {"remove my case.cod"});
  const harness::ProcessResult gone = korva({"my case"});
  EXPECT_EQ(gone.status, 0) << gone.err;
  EXPECT_EQ(read("my case.sta"), harness::text_mode("B - korinp=my case\n"));
}

TEST_F(RunStatus, StaleResultsAreRemoved) {
  const std::vector<std::string> stale = {".for", ".his", ".odi", ".scr", ".sor", ".bka",
                                          ".sum", ".txt", ".res", ".rep"};
  const std::vector<std::string> kept = {".dat", ".log", ".nin", ".in0", ".ia1", ".rp3", ".fort"};
  for (const bool sponly : {false, true}) {
    reinstall({});
    input("case1.inp", {});
    put("fort.15", "x");
    for (const std::string& suffix : stale) put("case1" + suffix, "old");
    for (const std::string& suffix : kept) put("case1" + suffix, "old");
    std::vector<std::string> args = {"case1"};
    if (sponly) {
      put("case1.kspdf", "x");
      put("case1.def", harness::text_mode("input: case1.inp\n"));
      args.push_back("/sponly");
    }
    const harness::ProcessResult r = korva(args);
    EXPECT_EQ(r.status, 0) << r.err;
    for (const std::string& suffix : stale) {
      const bool survives = sponly && (suffix == ".for" || suffix == ".his");
      EXPECT_EQ(has("case1" + suffix), survives) << suffix << " sponly " << sponly;
    }
    for (const std::string& suffix : kept) EXPECT_EQ(read("case1" + suffix), "old") << suffix;
    EXPECT_TRUE(has("fort.15"));
  }
}

TEST_F(RunStatus, ReportJoin) {
  const std::string awkward = std::string("a\0b\x1a" "c\r\nd", 8);
  const struct {
    const char* what;
    std::vector<std::string> directives;
    bool report;
    std::string expected;
  } cases[] = {
      {"two parts", {"rp1 first\\n", "rp2 second\\n"}, true, "first\nsecond\n"},
      {"first part only", {"rp1 only one"}, true, "only one"},
      {"second part only", {"rp2 \\x1a\\x1a"}, true, "\x1a\x1a"},
      {"NUL and Ctrl-Z kept", {"rp1 a\\0b\\x1ac\\x0d\\nd", "rp2 \\x1a\\0"}, true, awkward + std::string("\x1a\0", 2)},
      {"no part: no report", {}, false, ""},
      {"the engine's own report", {"rep mine\\n", "rp1 not\\n", "rp2 this\\n"}, true, "mine\n"},
  };
  for (const auto& c : cases) {
    reinstall({});
    input("case1.inp", c.directives);
    put("case1.rep", "an earlier report");
    const harness::ProcessResult r = korva({"case1"});
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
    EXPECT_EQ(r.err, "") << c.what;
    EXPECT_EQ(has("case1.rep"), c.report) << c.what;
    EXPECT_EQ(read("case1.rep"), c.expected) << c.what;
    for (const std::string& name : harness::list_dir(site.run))
      EXPECT_EQ(name.find("~"), std::string::npos) << c.what << ": " << name;
  }
  // The parts stay after the join.
  EXPECT_EQ(read("case1.rp1"), "not\n");
}

// Parts left by an earlier run are not this run's report: only the parts
// this run's engine wrote are joined, and the old ones stay in place.
TEST_F(RunStatus, ReportJoinTakesOnlyThePartsOfThisRun) {
  const struct {
    const char* what;
    std::vector<std::string> directives;
    bool report;
    std::string expected;
  } runs[] = {
      {"both parts", {"rp1 one\\n", "rp2 two\\n"}, true, "one\ntwo\n"},
      {"none, the engine crashed", {"crash"}, false, ""},
      {"the second part again", {"rp2 three\\n"}, true, "three\n"},
      {"the first part again, as long as before", {"rp1 uno\\n"}, true, "uno\n"},
  };
  for (const auto& run : runs) {
    input("case1.inp", run.directives);
    const harness::ProcessResult r = korva({"case1"});
    EXPECT_EQ(r.status, 0) << run.what << ": " << r.err;
    EXPECT_EQ(has("case1.rep"), run.report) << run.what;
    EXPECT_EQ(read("case1.rep"), run.expected) << run.what;
  }
  EXPECT_EQ(read("case1.rp1"), "uno\n");
  EXPECT_EQ(read("case1.rp2"), "three\n");
}

TEST_F(RunStatus, ReportJoinFailureIsReportedAndTheRunGoesOn) {
  input("case1.inp", {"rp1 part"});
  // The join's working name is taken by a directory that cannot be replaced.
  harness::make_dir(in_run("case1.rep~"));
  put(join("case1.rep~", "inside"), "x");
  const harness::ProcessResult r = korva({"case1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err.rfind("korappend: ", 0), 0u) << r.err;
  EXPECT_EQ(harness::lines_of(r.err).size(), 1u) << r.err;
  EXPECT_FALSE(has("case1.rep"));
  EXPECT_EQ(read("case1.sta"), harness::text_mode("3 - korinp=case1\n"));
}

TEST_F(RunStatus, ScriptInputRotation) {
  // The engine changes the script input and leaves its own for the next run.
  const std::string input_text = "* input\nstandin: write case1.inx changed\nstandin: ia1 engine script\nstandin: cod ";
  const struct {
    const char* what;
    std::string codes;
    bool inx_before;
    std::string inx, in0, nin;
    bool ia1_left;
  } cases[] = {
      // Run type 3: the input becomes .in0 and .ia1 becomes .inx ...
      {"type 3", "KORIKSF=1 KORRTYP=3", false, "engine script", "@input", "", false},
      // ... which the copy from before the run then replaces.
      {"type 3 with .inx", "KORIKSF=1 KORRTYP=3", true, "old inx", "@input", "old inx", false},
      {"type 1", "KORIKSF=1\\nKORRTYP=1", true, "old inx", "old in0", "old inx", true},
      {"no script flag", "KORIKSF=0 KORRTYP=3", true, "changed", "old in0", "old inx", true},
  };
  for (const auto& c : cases) {
    reinstall({});
    const std::string text = input_text + c.codes + "\n";
    put("case1.inp", text);
    put("case1.in0", "old in0");
    if (c.inx_before) put("case1.inx", "old inx");
    const harness::ProcessResult r = korva({"case1"});
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
    EXPECT_EQ(read("case1.inx"), c.inx) << c.what;
    EXPECT_EQ(read("case1.in0"), c.in0 == "@input" ? text : c.in0) << c.what;
    EXPECT_EQ(read("case1.nin"), c.nin) << c.what;
    EXPECT_EQ(has("case1.nin"), c.inx_before) << c.what;
    EXPECT_EQ(has("case1.ia1"), c.ia1_left) << c.what;
  }
}

// Names that a command interpreter would read as commands, quotes or
// substitutions are file names here, and nothing runs.
TEST_F(RunStatus, OddRunidsRunNoCommand) {
  std::vector<std::string> runids = {"r&mkdir pwned1", "r;mkdir pwned2", "r$(mkdir pwned3)", "r %PATH% ^&"};
#ifndef _WIN32
  runids.push_back("r\"; mkdir pwned4; \"");
  runids.push_back("r`mkdir pwned5`'");
#endif
  for (const std::string& runid : runids) {
    reinstall({});
    input("case1.inp", {"rp1 one", "rp2 two", "cod KORCOD=4\\n"});
    const harness::ProcessResult r = korva({"case1", runid});
    EXPECT_EQ(r.status, 0) << runid << ": " << r.err;
    EXPECT_EQ(read(runid + ".rep"), "onetwo") << runid;
    EXPECT_EQ(read(runid + ".sta"), harness::text_mode("F - korinp=case1\n")) << runid;
    EXPECT_TRUE(has(runid + ".def")) << runid;
    EXPECT_EQ(args_of("engine"), (std::vector<std::string>{engine(), runid})) << runid;
    for (const std::string& name : harness::list_dir(site.run))
      EXPECT_NE(name.rfind("pwned", 0), 0u) << runid;
  }
}

}  // namespace
