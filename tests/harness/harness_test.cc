// Checks of the harness itself and of the stand-in programs it installs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "tests/harness/harness.h"
#include "tests/harness/harness_os.h"

namespace {

using harness::join;

// A stand-in copied under a debugger's name into dir.
std::string debugger_in(const std::string& dir) {
  const std::string program = join(dir, "dbg.exe");
  harness::copy_program(harness::standin_exe(), program);
  return program;
}

TEST(Harness, ArgumentsReachTheChildUnchanged) {
  const std::string dir = harness::make_scratch_dir();
  const std::string program = debugger_in(dir);
  // The hard cases for Windows quoting: an empty argument, blanks alone, quotes, and backslashes
  // just before a quote or at the end. An argument with a newline would not fit here, as newlines
  // separate the elements in debugger.args.
  const std::vector<std::string> args = {
      "plain", "", "two words", "a\"quote", "trailing\\", "\\\\server\\share\\", "back\\\"slash",
      "\"", "tab\there", "x\\\\\"y", "caret^&|<>", "  ",
  };
  const harness::ProcessResult r = harness::run_program(program, args, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> expected{program};
  expected.insert(expected.end(), args.begin(), args.end());
  EXPECT_EQ(harness::read_args(join(dir, "debugger.args")), expected);
}

TEST(Harness, StatusEnvironmentAndStreams) {
  const std::string dir = harness::make_scratch_dir();
  const std::string program = debugger_in(dir);
  EXPECT_EQ(harness::run_program(program, {}, dir, {{"STANDIN_EXIT", "7"}}).status, 7);
  // Posix passes on the low eight bits of an exit status, so -1 is seen as 255 there.
  EXPECT_EQ(harness::run_program(program, {}, dir, {{"STANDIN_EXIT", "-1"}}).status, harness::kFatalStatus);

  harness::set_env("STANDIN_EXIT", "5");
  EXPECT_STREQ(std::getenv("STANDIN_EXIT"), "5");
  EXPECT_EQ(harness::run_program(program, {}, dir).status, 5);
  // A change for the child wins over this process's setting; none unsets it.
  EXPECT_EQ(harness::run_program(program, {}, dir, {{"STANDIN_EXIT", std::nullopt}}).status, 0);
  // The variable would otherwise pass to programs started later in this process.
  harness::set_env("STANDIN_EXIT", std::nullopt);
  EXPECT_EQ(std::getenv("STANDIN_EXIT"), nullptr);
  EXPECT_EQ(harness::run_program(program, {}, dir).status, 0);

  // The engine's console output is captured stream by stream.
  harness::make_installation(dir);
  harness::write_file(join(dir, "r1.def"), "input: r1.inp\n");
  harness::write_file(join(dir, "r1.inp"),
                      "standin: print out\\n\nstandin: eprint err\\x21\nstandin: exit 3\nstandin: print never\n");
  const harness::ProcessResult r =
      harness::run_program(join(join(dir, "xeq"), "ksmain.exe"), {"r1"}, dir);
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, harness::text_mode("out\n"));
  EXPECT_EQ(r.err, "err!");
}

TEST(Harness, InstallationAndScratchDirectory) {
  const std::string dir = harness::make_scratch_dir("-top");
  harness::write_file(join(dir, "leftover"), "x");
  EXPECT_EQ(harness::make_scratch_dir("-top"), dir);
  EXPECT_TRUE(harness::list_dir(dir).empty());

  harness::make_installation(dir, {.engine = true, .agent = false, .help = true, .script = false});
  EXPECT_EQ(harness::list_dir(join(dir, "xeq")), (std::vector<std::string>{"korva.help", "ksmain.exe"}));
  // The directory "full" does not exist yet; make_installation has to create it on the way to xeq.
  harness::make_installation(join(dir, "full"));
  EXPECT_EQ(harness::list_dir(join(join(dir, "full"), "xeq")),
            (std::vector<std::string>{"getridof.exe", "iks.scp", "korva.help", "ksmain.exe"}));

  // Nothing of the machine's own settings is seen by a test.
  for (const char* name : {"KSIM_TOPS", "xsdf", "uslb", "ksini", "VS.NET", "VSNET", "ksdebug_exe",
                           "ksdebug_project", "STANDIN_EXIT"})
    EXPECT_EQ(std::getenv(name), nullptr) << name;
}

// Run by the test below in a child of this binary: a file that cannot be
// written stops the test at once.
TEST(HarnessChild, WriteIntoAMissingDirectory) {
  // In an ordinary run of this binary the variable is unset and the test is skipped, so its
  // deliberate failure does not count.
  if (std::getenv("KORVA_HARNESS_CHILD") == nullptr) GTEST_SKIP() << "run by FailedWriteStopsTheTest";
  harness::write_file(join(join(harness::make_scratch_dir(), "missing"), "file"), "x");
  // Reached if the failed write does not throw; the parent searches the output for this text.
  std::printf("the test went on\n");
}

TEST(Harness, FailedWriteStopsTheTest) {
  // The child's scratch directory is named after its own test, so the child does not wipe the one
  // it runs in.
  const harness::ProcessResult r =
      harness::run_program(harness::os::native_path(HARNESS_TEST_EXE), {"--gtest_filter=HarnessChild.*"},
                           harness::make_scratch_dir(), {{"KORVA_HARNESS_CHILD", "1"}});
  // GoogleTest's run ends with 1 when a test failed, and its failure messages go to standard
  // output, which is why r.err is not searched.
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("cannot write"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("the test went on"), std::string::npos) << r.out;
}

}  // namespace

namespace {

// What the registry holds under the product's key, as another program sees
// it: the export file on posix, reg.exe's answer on Windows.
std::string registry_view() {
#ifdef _WIN32
  return harness::run_program("C:\\windows\\system32\\reg.exe",
                              {"query", "HKLM\\SOFTWARE\\Korvalabs", "/s"}, harness::make_scratch_dir("-reg"))
      .out;
#else
  // KORVA_REGISTRY has to be set even while the registry is empty, since a string cannot be made
  // from a null pointer.
  return harness::read_file(std::getenv("KORVA_REGISTRY"));
#endif
}

TEST(Harness, Registry) {
  EXPECT_EQ(registry_view().find("kortop"), std::string::npos);
  // The backslash and the quotes in the product top need escaping in the export file; the
  // companion top is left without a value.
  harness::set_registry({.product_top = "C:\\Korva \"38\"", .companion_top = std::nullopt, .base_top = "/b"});
  const std::string view = registry_view();
#ifdef _WIN32
  EXPECT_NE(view.find("Korvasim\\38.0\\ksim"), std::string::npos) << view;
  EXPECT_NE(view.find("C:\\Korva \"38\""), std::string::npos) << view;
#else
  // The product's section comes before the base system's, and the top without a value leaves out
  // its whole section instead of writing an empty entry.
  EXPECT_EQ(view,
            "Windows Registry Editor Version 5.00\n\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvalabs\\Korvasim\\38.0\\ksim]\n"
            "\"kortop\"=\"C:\\\\Korva \\\"38\\\"\"\n\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvalabs\\Korvabase\\38.0\\ksim]\n"
            "\"kortop\"=\"/b\"\n\n");
#endif
  EXPECT_EQ(view.find("Korvamix"), std::string::npos) << view;
  EXPECT_NE(view.find("Korvabase"), std::string::npos) << view;
  // The registry is set for the whole process, so a later test would otherwise see these tops.
  harness::clear_registry();
  EXPECT_EQ(registry_view().find("kortop"), std::string::npos);
}

}  // namespace

namespace {

TEST(Standin, EngineCarriesOutItsDirectives) {
  const std::string dir = harness::make_scratch_dir();
  harness::make_installation(dir, {.engine = true, .agent = false, .help = false, .script = false});
  const std::string engine = join(join(dir, "xeq"), "ksmain.exe");
  // The run definition file as korva writes it (text mode), the input in a
  // subdirectory relative to the working directory.
  harness::make_dir(join(dir, "in"));
  // The run id holds a blank, which has to turn up unchanged in the names of the output files, as
  // in "r 1.cod".
  harness::write_file(join(dir, "r 1.def"), harness::text_mode("runid: r 1\ninput: in/case.inp\nmm:\n"));
  // The escape \x20 takes two hex digits, so "\x201" is a blank and "1". In write the first blank
  // ends the file name, so a blank within the name is written \x20; await takes the rest of the
  // line as its name. The indented line does not start with "standin: " and is passed over.
  harness::write_file(join(join(dir, "in"), "case.inp"),
                      "title line\n"
                      "standin: cod KORCOD=0\\nKORRTYP=1\\n\n"
                      "standin: rp1 part\\x201\\0end\\\\\n"
                      "standin: rp2 two\\t\n"
                      "standin: ia1 script input\n"
                      "standin: write gone.txt x\n"
                      "standin: remove gone.txt\n"
                      "standin: write out\\x20name.txt a b\n"
                      "standin: sleep 20\n"
                      "standin: await out name.txt\n"
                      "  standin: print not a directive\n"
                      "standin: exit 4\n");
  const harness::ProcessResult r = harness::run_program(engine, {"r 1", "extra"}, dir);
  EXPECT_EQ(r.status, 4) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(harness::read_args(join(dir, "engine.args")), (std::vector<std::string>{engine, "r 1", "extra"}));
  EXPECT_EQ(harness::read_file(join(dir, "r 1.cod")), "KORCOD=0\nKORRTYP=1\n");
  // The length keeps the zero byte in the string: "part 1" is 6, the zero 1, "end" 3 and the
  // backslash 1, which makes 11.
  EXPECT_EQ(harness::read_file(join(dir, "r 1.rp1")), std::string("part 1\0end\\", 11));
  EXPECT_EQ(harness::read_file(join(dir, "r 1.rp2")), "two\t");
  EXPECT_EQ(harness::read_file(join(dir, "r 1.ia1")), "script input");
  EXPECT_EQ(harness::read_file(join(dir, "out name.txt")), "a b");
  EXPECT_FALSE(harness::exists(join(dir, "gone.txt")));
  // The report comes from the demo directive, which this input lacks.
  EXPECT_FALSE(harness::exists(join(dir, "r 1.rep")));

  // No run definition file: no directives, only the arguments recorded.
  const harness::ProcessResult none = harness::run_program(engine, {"r2"}, dir);
  EXPECT_EQ(none.status, 0);
  // The second run replaces engine.args instead of adding to it.
  EXPECT_EQ(harness::read_args(join(dir, "engine.args")), (std::vector<std::string>{engine, "r2"}));
}

TEST(Standin, DemoWritesAReadableReport) {
  const std::string dir = harness::make_scratch_dir();
  harness::make_installation(dir, {.engine = true, .agent = false, .help = false, .script = false});
  harness::write_file(join(dir, "r1.def"),
                      harness::text_mode("input: r1.inp\nrunid: r1\nusername: tester\nmm:\n"));
  harness::write_file(join(dir, "r1.inp"), "flowsheet A\nstandin: demo\n");
  const harness::ProcessResult r = harness::run_program(join(join(dir, "xeq"), "ksmain.exe"), {"r1"}, dir);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(harness::read_file(join(dir, "r1.cod")), "KORCOD=1\nKORRTYP=2\n");
  const std::string report = harness::read_file(join(dir, "r1.rep"));
  // The report must hold lines of the definition file, a description that neither file contains,
  // and the input's lines behind "| ".
  for (const char* part : {"username: tester", "the user who submitted the run", "mm:", "| flowsheet A",
                           "| standin: demo"})
    EXPECT_NE(report.find(part), std::string::npos) << part << "\n" << report;
  EXPECT_NE(r.out.find("r1.rep"), std::string::npos) << r.out;
}

}  // namespace
