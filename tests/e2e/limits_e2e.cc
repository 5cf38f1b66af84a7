// Arguments, environment and installation texts at and past every limit:
// each gives a clean refusal or the documented cut, never a crash.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/harness/site.h"

namespace {

using harness::join;
using harness::read_file;
using harness::text_mode;

class Limits : public SiteTest {
 protected:
  void SetUp() override {
    SiteTest::SetUp();
    harness::write_input(in_run("case.inp"), {harness::kFinished});
  }
};

// A runid, an old runid or an input far past its limit is refused with its
// message and leaves nothing in the working directory.
TEST_F(Limits, RunNamesPastTheirLimitsAreRefusedCleanly) {
  const std::string r251(251, 'r');
  const std::string huge(5000, 'h');
  const std::string too_long = "       because it is longer than 250 characters\n";
  struct Row {
    const char* what;
    std::vector<std::string> args;
    std::string err;
  };
  const Row rows[] = {
      {"251-character runid", {"case", r251}, "Error: runid " + r251 + " is not allowed\n" + too_long},
      {"251-character runid, logged", {"case", r251, "/log"}, "Error: runid " + r251 + " is not allowed\n" + too_long},
      // No file of that name can be made: the probe refuses it first.
      {"runid past every name limit", {"case", huge, "/batch"}, "Error: bad runid " + huge + "\n"},
      {"old runid past every name limit", {"case", huge, "run2"}, "Error: " + huge + ".kspdf does not exist\n"},
      {"input past every name limit", {huge + ".inp"},
       "\nSorry, " + huge + ".inp not found. Please check input file name.\n"},
  };
  const std::vector<std::string> before = harness::list_dir(site.run);
  for (const Row& row : rows) {
    const harness::ProcessResult r = korva(row.args);
    EXPECT_EQ(r.status, 1) << row.what << "\n" << r.err;
    EXPECT_EQ(r.err, text_mode(row.err)) << row.what;
    EXPECT_EQ(r.out, "") << row.what;
    EXPECT_EQ(harness::list_dir(site.run), before) << row.what;
  }
}

// The command echo ends before the first argument that does not fit its
// 4095 characters, and a value keeps its first 1023 characters.
TEST_F(Limits, EchoAndValuesAreCutAtTheirRoom) {
  const std::string value(5000, 'u');
  const std::string filler = "/qsub=" + std::string(20000, 'q');
  const harness::ProcessResult r = korva({"case", "run1", "/multicase", filler, "/uniqueappid", value, "/batch"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(in_run("run1.cmd")), text_mode("set korcmd=korva0 case run1 /multicase\n"));
  EXPECT_EQ(read_file(in_run("run1.sta")), text_mode("F - korinp=case\n"));
  const std::vector<std::string> args = harness::read_args(in_run("engine.args"));
  ASSERT_EQ(args.size(), 4u);
  EXPECT_EQ(args[2], "/uniqueappid");
  EXPECT_EQ(args[3], std::string(1023, 'u'));
  // /batch came after the cut: not in the echo, but the log was kept.
  const std::string log = read_file(in_run("run1.log"));
  EXPECT_NE(log.find(text_mode("Total problem time for: korva case run1 /multicase\n")), std::string::npos) << log;
}

// A reference whose value does not fit goes on as plain text, still within
// the 1023 characters.
TEST_F(Limits, ExpansionPastTheValueRoom) {
  const std::string long_value(2000, 'v');
  const harness::ProcessResult r =
      korva({"case", "run1", "/multicase", "/uniqueappid=ab${LONGVAR}cd"}, {{"LONGVAR", long_value}});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> args = harness::read_args(in_run("engine.args"));
  ASSERT_EQ(args.size(), 4u);
  EXPECT_EQ(args[3], "ab{LONGVAR}cd");
}

// KSIM_TOPS holds at most 511 characters (with the product top) and 31 tops;
// a top past either limit is not searched, and with no registry the search
// ends fatally, as for a top that is not there. Seen through the help.
TEST_F(Limits, InstallationTopsPastTheListLimits) {
  reinstall({}, "top");
  harness::clear_registry();
  const std::string top = site.top;
  // Tops that are not there, relative to the working directory.
  const auto list_of = [&](int missing_before) {
    std::string list;
    for (int i = 0; i < missing_before; ++i) list += "n" + std::to_string(i) + ";";
    return list + top;
  };
  // A missing top that leaves room for the real one to end at character 511,
  // or one character past it.
  const auto padded = [&](std::size_t end) { return join(site.root, std::string(end - 1 - top.size() - site.root.size() - 1, 'p')) + ";" + top; };
  struct Row {
    const char* what;
    std::string tops;
    bool found;
  };
  const Row rows[] = {
      {"the 31st top", list_of(30), true},
      {"the 32nd top", list_of(31), false},
      {"a top ending at character 511", padded(511), true},
      {"a top ending at character 512", padded(512), false},
      {"separators far past the limit", std::string(3000, ';') + top, false},
  };
  for (const Row& row : rows) {
    const harness::ProcessResult r = korva({"/?"}, {{"KSIM_TOPS", row.tops}});
    if (row.found) {
      EXPECT_EQ(r.status, 0) << row.what << "\n" << r.err.substr(0, 200);
      EXPECT_NE(r.err.find("korva"), std::string::npos) << row.what << ": no help\n" << r.err.substr(0, 200);
    } else {
      EXPECT_EQ(r.status, harness::kFatalStatus) << row.what;
      EXPECT_EQ(r.err, text_mode("Fatal: Registry entry for kortop not found.\n") + harness::registry_file_line())
          << row.what;
    }
  }
}

// A registered top so long that no installation file below it fits a path
// is passed over for the base system's top.
TEST_F(Limits, CandidatesPastThePathLimitAreNotTried) {
  std::string long_top = site.root;
  while (long_top.size() < platform::path_limit() - 8) long_top = join(long_top, "t");
  harness::Registry registry;
  registry.product_top = long_top;
  registry.base_top = site.top;
  harness::set_registry(registry);
  const harness::ProcessResult r = korva({"/?"});
  EXPECT_EQ(r.status, 0) << r.err.substr(0, 200);
  EXPECT_NE(r.err.find("korva"), std::string::npos) << r.err.substr(0, 200);
}

#ifndef _WIN32
// A working directory deeper than the path limit: its name cannot be read,
// and the run still goes through with the names relative to it.
TEST_F(Limits, WorkingDirectoryPastThePathLimit) {
  const std::string script =
      "d=" + std::string(250, 'd') +
      "\n"
      "rm -rf $d; i=0; while [ $i -lt 20 ]; do mkdir $d && cd -P $d || exit 9; i=$((i+1)); done\n"
      "printf 'standin: cod KORCOD=1\\\\nKORRTYP=2\\\\n\\n' > case.inp\n"
      "\"$0\" case /log >out 2>err; echo \"status $?\"\n"
      "cat case.sta case.log err; grep '^xpdflc: ' case.def\n"
      "cd \"$1\" && rm -rf $d\n";
  const harness::ProcessResult r =
      harness::run_program("/bin/sh", {"-c", script, harness::korva_exe(), site.run}, site.run);
  const std::vector<std::string> lines = harness::lines_of(r.out);
  ASSERT_GE(lines.size(), 3u) << r.out << r.err;
  EXPECT_EQ(lines[0], "status 0") << r.out;
  EXPECT_EQ(lines[1], "F - korinp=case") << r.out;
  EXPECT_EQ(lines[2], "Runid is case") << r.out;
  EXPECT_NE(r.out.find("Total problem time for: korva case /log\n"), std::string::npos) << r.out;
  EXPECT_EQ(lines.back(), "xpdflc: ./") << r.out;
  EXPECT_EQ(harness::list_dir(site.run), std::vector<std::string>{"case.inp"});
}
#endif

}  // namespace
