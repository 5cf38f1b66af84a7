// The command line of korva as users and batch scripts type it: the help
// request, the positional words, the value forms, value expansion, the
// command echo and every error of the parse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/harness/harness.h"
#include "tests/harness/site.h"

namespace {

using harness::join;
using harness::ProcessResult;
using harness::text_mode;
using Args = std::vector<std::string>;

const std::string kSep(1, platform::kNativeSeparator);

class CommandLine : public SiteTest {
 protected:
  // What the help display writes, as korva /? shows it.
  std::string help_text() {
    const std::string dir = harness::make_scratch_dir("-help");
    const ProcessResult r = harness::run_korva({"/?"}, dir);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("KORVA"), std::string::npos) << r.err;
    return r.err;
  }
};

TEST_F(CommandLine, AnInputAloneRunsUnderItsOwnName) {
  const std::string& dir = site.run;
  harness::write_file(join(dir, "case1.inp"), "");
  const ProcessResult r = harness::run_korva({"case1.inp"}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind(text_mode("Runid is case1\n"), 0), 0u) << r.out;
  EXPECT_EQ(harness::read_file(join(dir, "case1.cmd")), text_mode("set korcmd=korva0 case1\n"));
}

TEST_F(CommandLine, HelpRequestsShowTheHelpAndTouchNothing) {
  const std::string help = help_text();
  const std::vector<Args> requests = {{}, {"?"}, {"/?"}, {"/help"}, {"/HELP"}, {"/Help", "more"}};
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const std::string dir = work_dir(std::to_string(i));
    const ProcessResult r = harness::run_korva(requests[i], dir);
    EXPECT_EQ(r.status, 0) << i;
    EXPECT_EQ(r.err, help) << i;
    EXPECT_EQ(r.out, "") << i;
    EXPECT_EQ(harness::list_dir(dir), Args{"in.inp"}) << i;
  }
}

// Each error of the parse: its message on the standard error stream, the
// help after it where the error asks for it, exit status 1, no command file.
TEST_F(CommandLine, ErrorsNameTheirArgument) {
  const std::string help = help_text();
  struct Case {
    Args args;
    std::string message;
    bool help;
  };
  const Case cases[] = {
      {{"in", "run1", "/insert"}, "Error: incorrect or missing argument for option </insert>\n", true},
      {{"in", "/insert="}, "Error: incorrect or missing argument for option </insert>\n", true},
      {{"in", "/insert", "="}, "Error: incorrect or missing argument for option </insert>\n", true},
      {{"in", "run1", "/insertXYZ"}, "Error: incorrect or missing argument for option </insert>\n", true},
      {{"in", "/batch", "/UNIQUEAPPID"},
       "Error: incorrect or missing argument for option </uniqueappid>\n",
       true},
      {{"in", "run1", "/help"}, "Error: unrecognized option: /help\n", false},
      {{"in", "run1", "test", "run3"}, "Error: unrecognized option: run3\n", false},
      {{"in", "getridof", "test", "run3"}, "Error: unrecognized option: run3\n", false},
      {{"in", "run1", "/batch", "run2"}, "Error: unrecognized option: run2\n", false},
      {{"in", "/batch=1"}, "Error: unrecognized option: /batch=1\n", false},
      {{"in", "/mmback"}, "Error: unrecognized option: /mmback\n", false},
      {{"in", "/no such"}, "Error: unrecognized option: \"/no such\"\n", false},
      {{"in", "/ucos=x"}, "Error: unrecognized option: /ucos=x\n", false},
      {{"in", "/batch", ""}, "Error: unrecognized option: \n", false},
      {{"in", "run1", "run2"}, "Error: run1.kspdf does not exist\n", false},
      {{"in", "my run", "run2"}, "Error: \"my run.kspdf\" does not exist\n", false},
      {{"in", "getridof", "run2"}, "Error: .kspdf does not exist\n", false},
      {{"in", "/qsub=$x"}, "Fatal: Environment variable name not enclosed in {}\n$x\n", true},
      {{"in", "/qsub", "a$"}, "Fatal: Environment variable name not enclosed in {}\na$\n", true},
      {{"in", "/qsub=${unclosed"}, "Fatal: Environment variable name not enclosed in {}\n${unclosed\n", true},
      {{"in", "/qsub=${KORVA_E2E_NOSUCH}"}, "Fatal: No such environment variable\nKORVA_E2E_NOSUCH\n", true},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const std::string dir = work_dir(std::to_string(i));
    const ProcessResult r = harness::run_korva(c.args, dir);
    EXPECT_EQ(r.status, 1) << i;
    EXPECT_EQ(r.err, text_mode(c.message) + (c.help ? help : "")) << i;
    EXPECT_EQ(r.out, "") << i;
    EXPECT_EQ(harness::list_dir(dir), Args{"in.inp"}) << i;
  }
}

// Without a registry the help is still found through KSIM_TOPS.
TEST_F(CommandLine, AnUnreadableTopIsAMissingName) {
  reinstall({}, "top");
  const std::string help = help_text();
  harness::clear_registry();
  const std::string dir = work_dir();
  const ProcessResult r = harness::run_korva({"in", "/qsub=${KorTop}"}, dir, {{"KSIM_TOPS", site.top}});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            text_mode("Fatal: No such environment variable\n       or Registry entry for\nKorTop\n") + help);
}

// The value a form gives, seen in the refusal of a missing data file, which
// names the stored value with its ".dat".
TEST_F(CommandLine, ValueFormsAndExpansion) {
  struct Case {
    Args options;
    std::string value;
  };
  const Case cases[] = {
      {{"/ucost=mylib"}, "mylib"},
      {{"/ucost", "mylib"}, "mylib"},
      {{"/ucost", "=", "mylib"}, "mylib"},
      {{"/ucost", "=mylib"}, "mylib"},
      {{"/ucost=", "mylib"}, "mylib"},
      {{"/UCOST=mylib"}, "mylib"},
      {{"/UCost", "mylib"}, "mylib"},
      {{"/ucost", "==x"}, "=x"},
      {{"/ucost=", "=x"}, "=x"},
      {{"/ucost", "=", "=x"}, "=x"},
      {{"/ucost=a=b"}, "a=b"},
      {{"/ucostXYZ", "mylib"}, "mylib"},
      {{"/ucostXYZ=a", "mylib"}, "mylib"},
      {{"/ucost", "/batch"}, "/batch"},
      {{"/ucost", "a", "/ucost", "b"}, "b"},
      {{"/ucost", ""}, ""},
      {{"/ucost=", ""}, ""},
      {{"/ucost", "my lib"}, "my lib"},
      {{"/ucost=a$$b"}, "a$b"},
      {{"/ucost=${KORVA_E2E_DIR}" + kSep + "cost"}, "C:\\data" + kSep + "cost"},
      {{"/ucost=${kortop}" + kSep + "cost"}, site.top + kSep + "cost"},
      {{"/ucost=${KORBASE}" + kSep + "cost"}, site.top + kSep + "cost"},
      {{"/ucost=a${KORVA_E2E_EMPTY}b"}, "ab"},
      {{"/ucost=${KORVA_E2E_DOLLAR}"}, "$x${KORVA_E2E_DIR}"},
      // The value of the last option given wins, whatever came between.
      {{"/ucost=first", "/batch", "/ucost=second"}, "second"},
  };
  const harness::EnvChanges env = {
      {"KORVA_E2E_DIR", "C:\\data"}, {"KORVA_E2E_EMPTY", ""}, {"KORVA_E2E_DOLLAR", "$x${KORVA_E2E_DIR}"}};
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const std::string dir = work_dir(std::to_string(i));
    Args args = {"in"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ProcessResult r = harness::run_korva(args, dir, env);
    EXPECT_EQ(r.status, 1) << i;
    EXPECT_EQ(r.err, text_mode("Error: /ucost - " + c.value + ".dat does not exist\n")) << i;
  }
}

// The runid, the old runid and the words "getridof" and "test", seen in the
// announcement and the command file.
TEST_F(CommandLine, PositionalWords) {
  struct Case {
    Args words;
    std::string runid;
  };
  const Case cases[] = {
      {{}, "in"},
      {{"run1"}, "run1"},
      {{"run1", "test"}, "run1"},
      {{"run1", "TEST"}, "run1"},
      {{"test"}, "test"},
      {{"getridof"}, "in"},
      {{"GetRidOf"}, "in"},
      {{"run1", "getridof"}, "run1"},
      {{"run1", "test", "getridof"}, "run1"},
      {{"run1", "/itonly"}, "run1"},
      {{""}, "in"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const std::string dir = work_dir(std::to_string(i));
    Args args = {"in"};
    args.insert(args.end(), c.words.begin(), c.words.end());
    // (The run that follows, under a debugger for "test", is not this test's.)
    const ProcessResult r = harness::run_korva(args, dir);
    EXPECT_EQ(r.out.rfind(text_mode("Runid is " + c.runid + "\n"), 0), 0u) << i << r.out << r.err;
    EXPECT_TRUE(harness::exists(join(dir, c.runid + ".cmd"))) << i;
  }
}

TEST_F(CommandLine, ANewRunidCopiesTheOldProblemDefinition) {
  const std::string dir = work_dir();
  harness::write_file(join(dir, "run1.kspdf"), "old problem\r\n\x1a tail");
  harness::write_file(join(dir, "run2.kspdf"), "stale");
  const ProcessResult r = harness::run_korva({"in", "run1", "run2"}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind(text_mode("Runid is run2\n"), 0), 0u) << r.out;
  EXPECT_EQ(harness::read_file(join(dir, "run2.kspdf")), "old problem\r\n\x1a tail");
  EXPECT_EQ(harness::read_file(join(dir, "run2.cmd")), text_mode("set korcmd=korva0 in run1 run2\n"));

  // A /sponly rerun under the new runid finds the problem definition that
  // is to be copied.
  harness::write_file(join(dir, "run3.def"), "input: in.inp\n");
  const ProcessResult sponly = harness::run_korva({"in", "run1", "run3", "/sponly"}, dir);
  EXPECT_EQ(sponly.status, 0) << sponly.err;
  EXPECT_EQ(harness::read_file(join(dir, "run3.kspdf")), "old problem\r\n\x1a tail");

  // Runids equal but for case copy nothing.
  const std::string same = work_dir("-same");
  harness::write_file(join(same, "run1.kspdf"), "old");
  EXPECT_EQ(harness::run_korva({"in", "run1", "RUN1"}, same).status, 0);
  EXPECT_EQ(harness::read_file(join(same, "run1.kspdf")), "old");
#ifndef _WIN32
  EXPECT_FALSE(harness::exists(join(same, "RUN1.kspdf")));
#endif

  // An empty old runid ("getridof" in its place) names ".kspdf" alone.
  const std::string empty = work_dir("-empty");
  harness::write_file(join(empty, ".kspdf"), "nameless");
  EXPECT_EQ(harness::run_korva({"in", "getridof", "run2"}, empty).status, 0);
  EXPECT_EQ(harness::read_file(join(empty, "run2.kspdf")), "nameless");
}

// A refused request changes no problem definition: the copy to the new runid
// is made only once nothing can refuse the run.
TEST_F(CommandLine, ARefusedRequestKeepsTheNewRunidsProblemDefinition) {
  const std::string help = help_text();
  struct Case {
    Args args;
    std::string message;
    bool help = false;
  };
  const Case cases[] = {
      {{"in", "run1", "run2", "/bacth"}, "Error: unrecognized option: /bacth\n"},
      {{"in", "run1", "run2", "run3"}, "Error: unrecognized option: run3\n"},
      {{"in", "run1", "run2", "/insert"}, "Error: incorrect or missing argument for option </insert>\n", true},
      {{"in", "run1", "run2", "/ucost=prices"}, "Error: /ucost - prices.dat does not exist\n"},
      {{"in", "run1", "run2", "/sponly"}, "Error: /sponly - run2.def does not exist\n"},
      {{"in", "run1", "run2", "/defaults=none.txt"},
       "\nSorry, you have selected to use a supplemental DEFAULTS file:\n\tnone.txt\n"
       "but it does not exist. Please check and submit your KORVASIM run again.\n"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const std::string dir = work_dir(std::to_string(i));
    harness::write_file(join(dir, "run1.kspdf"), "old");
    harness::write_file(join(dir, "run2.kspdf"), "precious");
    const ProcessResult r = harness::run_korva(c.args, dir);
    EXPECT_EQ(r.status, 1) << i << r.err;
    EXPECT_EQ(r.err, text_mode(c.message) + (c.help ? help : "")) << i;
    EXPECT_EQ(harness::read_file(join(dir, "run2.kspdf")), "precious") << i;
  }
}

// A new runid that is a path is refused by the validation; its copy is not
// made first somewhere else on disk.
TEST_F(CommandLine, ANewRunidWithAPathIsNotCopiedTo) {
  const std::string dir = work_dir();
  harness::make_dir(join(dir, "sub"));
  harness::write_file(join(dir, "run1.kspdf"), "old");
  const ProcessResult r = harness::run_korva({"in", "run1", "sub" + kSep + "run2"}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, text_mode("Error: runid sub" + kSep +
                             "run2 is not allowed\n"
                             "       because it contains special characters: [\\/:.]\n"));
  EXPECT_TRUE(harness::list_dir(join(dir, "sub")).empty());
}

// The echo of the arguments after the input, as the command file repeats it:
// values given as separate arguments are left out, a spaced one is quoted.
TEST_F(CommandLine, TheCommandEcho) {
  struct Case {
    std::string input;
    Args args;
    std::string runid;
    std::string line;
  };
  const Case cases[] = {
      {"in", {"run1", "/qsub", "mylib", "/itonly"}, "run1", "set korcmd=korva0 in run1 /qsub /itonly\n"},
      {"in", {"run1", "/qsub=mylib"}, "run1", "set korcmd=korva0 in run1 /qsub=mylib\n"},
      {"in",
       {"run1", "/qsub", "=", "a b", "/qsub=", "x"},
       "run1",
       "set korcmd=korva0 in run1 /qsub /qsub=\n"},
      {"in", {"/QSUB", "=v", "/qsub=c d"}, "in", "set korcmd=korva0 in /QSUB \"/qsub=c d\"\n"},
      {"in.inp", {"getridof", "/itonly", "/itonly"}, "in", "set korcmd=korva0 in getridof /itonly /itonly\n"},
      {"in.inp", {}, "in", "set korcmd=korva0 in\n"},
      {"my case.inp", {"run1"}, "run1", "set korcmd=korva0 \"my case\" run1\n"},
      {"in", {"run1", "/qsub", "", "/itonly"}, "run1", "set korcmd=korva0 in run1 /qsub /itonly\n"},
      {"in", {"run1", "/qsub=tab\there"}, "run1", "set korcmd=korva0 in run1 /qsub=tab\there\n"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const std::string dir = work_dir(std::to_string(i));
    harness::write_file(join(dir, "my case.inp"), "");
    Args args = {c.input};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProcessResult r = harness::run_korva(args, dir);
    EXPECT_EQ(r.status, 0) << i << r.err;
    EXPECT_EQ(harness::read_file(join(dir, c.runid + ".cmd")), text_mode(c.line)) << i;
  }
}

// The echo holds at most 4095 characters: it ends before the first argument
// that does not fit whole, and the request runs all the same.
TEST_F(CommandLine, TheCommandEchoEndsAtItsRoom) {
  const std::string dir = work_dir();
  const std::string big = "/qsub=" + std::string(1000, 'q');  // 1007 characters in the echo
  Args args = {"in", "run1", big, big, big, big, "/itonly"};
  std::string echo = " run1";
  for (int i = 0; i < 4; ++i) echo += " " + big;
  echo += " /itonly";  // 4037 characters so far
  const std::string filler = "/qsub=" + std::string(4095 - echo.size() - 1 - 6, 'f');
  args.push_back(filler);     // exactly fills the room
  args.push_back("/itonly");  // no room left
  const ProcessResult r = harness::run_korva(args, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(harness::read_file(join(dir, "run1.cmd")),
            text_mode("set korcmd=korva0 in" + echo + " " + filler + "\n"));

  const std::string over = work_dir("-over");
  Args more = {"in", "run1", big, big, big, big, "/itonly", "/qsub=" + std::string(100, 'x'), "/itonly"};
  const ProcessResult r2 = harness::run_korva(more, over);
  EXPECT_EQ(r2.status, 0) << r2.err;
  EXPECT_EQ(harness::read_file(join(over, "run1.cmd")), text_mode("set korcmd=korva0 in" + echo + "\n"));
}

}  // namespace
