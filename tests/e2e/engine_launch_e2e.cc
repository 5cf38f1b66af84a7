// The engine launch: the vectors the engine and the debuggers receive, the
// choice of the debugger, and the messages when none can be located or
// started; the engine's own timing around it.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "tests/harness/site.h"

namespace {

using harness::join;
using harness::count_of;

class EngineLaunch : public SiteTest {
 protected:
  // A stand-in debugger named name in a directory with a blank.
  std::string debugger(const std::string& name) {
    const std::string bin = join(site.run, "debug bin");
    if (!harness::exists(bin)) harness::make_dir(bin);
    const std::string program = join(bin, name);
    harness::copy_program(harness::standin_exe(), program);
    return program;
  }
};

TEST_F(EngineLaunch, EngineVector) {
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> tail;  // after the engine path
  } cases[] = {
      {{"case1"}, {"case1"}},
      {{"case1", "my run"}, {"my run"}},
      {{"case1", "r1", "/multicase", "/uniqueappid=app 1"}, {"r1", "/uniqueappid", "app 1"}},
      {{"case1", "r1", "/embeddedai", "/uniqueappid", "app1"}, {"r1", "/uniqueappid", "app1"}},
      // Without /multicase or /embeddedai the engine is not told.
      {{"case1", "r1", "/uniqueappid=app1"}, {"r1"}},
  };
  for (const auto& c : cases) {
    input("case1.inp", {});
    const harness::ProcessResult r = korva(c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> expected = {engine()};
    expected.insert(expected.end(), c.tail.begin(), c.tail.end());
    EXPECT_EQ(args_of("engine"), expected) << c.args.size();
    // The engine stretch and the whole run are timed, and the time file is gone.
    EXPECT_EQ(count_of(r.out, "Elapsed time: "), 2) << r.out;
    EXPECT_FALSE(has(c.tail[0] + ".fil"));
  }
}

// An engine that is missing, or is no program: the run goes on to its end
// with exit status 3.
TEST_F(EngineLaunch, EngineThatCannotBeStarted) {
#ifdef _WIN32
  const int not_a_program = 0;  // the runtime's choice (Wine's differs from Windows')
#else
  const int not_a_program = EACCES;  // no execute permission
#endif
  const struct {
    const char* what;
    const char* engine_bytes;  // none: no engine file at all
    int error;                 // 0: any but "not found"
  } cases[] = {{"missing", nullptr, ENOENT}, {"not a program", "not a program\n", not_a_program}};
  for (const auto& c : cases) {
    reinstall({.engine = false, .agent = true, .help = true, .script = true});
    if (c.engine_bytes) harness::write_file(engine(), c.engine_bytes);
    input("case1.inp", {});
    const harness::ProcessResult r = korva({"case1"});
    EXPECT_EQ(r.status, 3) << c.what;
    const std::vector<std::string> err = harness::lines_of(r.err);
    ASSERT_EQ(err.size(), 2u) << c.what << ": " << r.err;
    ASSERT_EQ(err[0].rfind("spawnvp: ", 0), 0u) << r.err;
    const std::string reason = err[0].substr(std::string("spawnvp: ").size());
    if (c.error != 0) {
      EXPECT_EQ(reason, std::strerror(c.error)) << c.what;
    } else {
      EXPECT_NE(reason, std::strerror(ENOENT)) << c.what;
    }
    EXPECT_EQ(r.err, harness::text_mode("spawnvp: " + reason + "\nkorva: cannot start " + engine() + ": " +
                                        reason + "\n"))
        << c.what;
    // The run goes on: timer stop, and the seed's code gives the "3" line.
    EXPECT_EQ(count_of(r.out, "Elapsed time: "), 2) << c.what << r.out;
    EXPECT_EQ(read("case1.cod"), harness::text_mode("SET KORCOD=32\n")) << c.what;
    EXPECT_EQ(read("case1.sta"), harness::text_mode("3 - korinp=case1\n")) << c.what;
  }
}

TEST_F(EngineLaunch, DebuggerVectors) {
  const std::string plain = debugger("mydbg.exe");
  const std::string devenv = debugger("devenv.exe");
  const std::string msdev = debugger("msdev.exe");
  const std::string empty_bin = join(site.run, "empty");
  harness::make_dir(empty_bin);
  const std::string engine_path = engine();
  const struct {
    const char* what;
    harness::EnvChanges env;
    std::vector<std::string> expected;  // debugger.args
  } cases[] = {
      {"ksdebug_exe", {{"ksdebug_exe", plain}}, {plain, engine_path, "case1"}},
      {"devenv mode", {{"ksdebug_exe", plain}, {"VSNET", ""}}, {plain, "/useenv", "/debugexe", engine_path, "case1"}},
      {"VS.NET", {{"ksdebug_exe", plain}, {"VS.NET", "1"}}, {plain, "/useenv", "/debugexe", engine_path, "case1"}},
      {"project", {{"ksdebug_exe", plain}, {"ksdebug_project", "my proj.sln"}}, {plain, "my proj.sln"}},
      {"project, devenv", {{"ksdebug_exe", devenv}, {"ksdebug_project", "p.sln"}}, {devenv, "/debugexe", "p.sln"}},
      {"PATH, devenv first", {{"PATH", harness::path_list({empty_bin, join(site.run, "debug bin")})}},
       {devenv, engine_path, "case1"}},
      {"PATH, devenv mode", {{"PATH", join(site.run, "debug bin")}, {"VSNET", "x"}},
       {devenv, "/useenv", "/debugexe", engine_path, "case1"}},
      {"ksdebug_exe without a folder, along PATH", {{"ksdebug_exe", "mydbg.exe"}, {"PATH", join(site.run, "debug bin")}},
       {"mydbg.exe", engine_path, "case1"}},
  };
  for (const auto& c : cases) {
    std::remove(in_run("debugger.args").c_str());
    input("case1.inp", {});
    const harness::ProcessResult r = korva({"case1", "/debug"}, c.env);
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
    EXPECT_EQ(r.err, "") << c.what;
    EXPECT_EQ(args_of("debugger"), c.expected) << c.what;
    EXPECT_FALSE(has("engine.args")) << c.what;
    EXPECT_EQ(read("case1.sta"), harness::text_mode("3 - korinp=case1\n")) << c.what;
  }

  // msdev.exe is taken when devenv.exe is not on the PATH; a debugger's exit
  // status does not matter.
  std::remove(devenv.c_str());
  std::remove(in_run("debugger.args").c_str());
  const harness::ProcessResult r =
      korva({"case1", "case1", "test"}, {{"PATH", join(site.run, "debug bin")}, {"STANDIN_EXIT", "3"}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(args_of("debugger"), (std::vector<std::string>{msdev, engine_path, "case1"}));
}

// A debugger that cannot be located or started refuses the run with exit
// status 3: the begin status stays, the engine timing is left open and no
// total time is written.
TEST_F(EngineLaunch, DebuggerRefusals) {
  const std::string empty_bin = join(site.run, "empty");
  harness::make_dir(empty_bin);
  const std::string quoted_engine = "\"" + engine() + "\"";
  const struct {
    const char* what;
    harness::EnvChanges env;
    std::string err;
    std::string not_started;  // the program the second line names
  } cases[] = {
      {"empty ksdebug_exe", {{"ksdebug_exe", ""}}, "korva: Unable to locate msdev.exe or dfdev.exe\n", "dfdev.exe"},
      {"empty ksdebug_exe, devenv mode", {{"ksdebug_exe", ""}, {"VS.NET", "x"}}, "korva: Unable to locate devenv.exe\n",
       "devenv.exe"},
      {"no devenv.exe on PATH", {{"PATH", empty_bin}, {"VSNET", "x"}}, "korva: Unable to locate devenv.exe\n",
       "devenv.exe"},
      {"nothing on PATH: dfdev.exe", {{"PATH", empty_bin}}, "korva: Unable to spawn dfdev.exe " + quoted_engine + "\n",
       "dfdev.exe"},
      {"missing debugger, devenv mode", {{"ksdebug_exe", join(empty_bin, "devenv.exe")}, {"VSNET", "x"}},
       "korva: Unable to spawn " + join(empty_bin, "devenv.exe") + " /useenv\n", join(empty_bin, "devenv.exe")},
  };
  for (const auto& c : cases) {
    input("case1.inp", {});
    const harness::ProcessResult r = korva({"case1", "/debug"}, c.env);
    EXPECT_EQ(r.status, 3) << c.what;
    EXPECT_EQ(r.err, harness::text_mode(c.err + "korva: cannot start " + c.not_started + ": " +
                                        std::strerror(ENOENT) + "\n"))
        << c.what;
    EXPECT_EQ(read("case1.sta"), harness::text_mode("B - korinp=case1\n")) << c.what;
    EXPECT_EQ(count_of(r.out, "Elapsed time: "), 0) << c.what << r.out;
    EXPECT_EQ(harness::read_file(in_run("case1.fil")).size(), 8u) << c.what;
    EXPECT_FALSE(has("debugger.args")) << c.what;
    EXPECT_FALSE(has("engine.args")) << c.what;
  }
}

}  // namespace
