// The spawn, the path search and the process queries, run against the
// stand-in programs on both builds.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/platform.h"
#include "tests/harness/harness.h"

namespace {

using harness::join;
using Args = std::vector<std::string>;

#ifdef _WIN32
constexpr char kPathListSeparator = ';';
#else
constexpr char kPathListSeparator = ':';
#endif

// The spawned programs write into the current directory: each test works in
// its scratch directory and goes back afterwards.
struct InDirectory {
  std::filesystem::path previous = std::filesystem::current_path();
  explicit InDirectory(const std::string& dir) { std::filesystem::current_path(dir); }
  ~InDirectory() { std::filesystem::current_path(previous); }
};

struct PathPrepended {
  std::optional<std::string> previous;
  explicit PathPrepended(const std::string& dir) {
    const char* path = std::getenv("PATH");
    if (path) previous = path;
    harness::set_env("PATH", dir + kPathListSeparator + previous.value_or(""));
  }
  ~PathPrepended() { harness::set_env("PATH", previous); }
};

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

TEST(Spawn, ChildReceivesTheMicrosoftSplitOfTheJoinedVector) {
  const std::string dir = harness::make_scratch_dir();
  const std::string bin = join(dir, "dir with blank");
  harness::make_dir(bin);
  const std::string p = join(bin, "dbg.exe");
  const std::string engine = join(bin, "ksmain.exe");
  harness::copy_program(harness::standin_exe(), p);
  const InDirectory in(dir);

  const std::string q = quoted(p);
  const struct {
    Args vector;
    Args received;
  } cases[] = {
      // What korva hands over: quoted paths and runids, plain words.
      {{q, quoted(engine), "r1"}, {p, engine, "r1"}},
      {{q, "/useenv", "/debugexe", quoted(engine), quoted("my run")}, {p, "/useenv", "/debugexe", engine, "my run"}},
      {{q, quoted("r1"), "/nowait", "OUT"}, {p, "r1", "/nowait", "OUT"}},
      // Nothing is quoted on the way: blanks split, empty elements vanish.
      {{q, "a b", "", "c\td"}, {p, "a", "b", "c", "d"}},
      // An unquoted program name splits at its blank.
      {{p, "x"}, {p.substr(0, p.find(' ')), "with", "blank" + p.substr(p.find(" blank") + 6), "x"}},
      // The measured examples, each as one element.
      {{q, R"("a b c" d e)"}, {p, "a b c", "d", "e"}},
      {{q, R"("ab\"c" "\\" d)"}, {p, "ab\"c", "\\", "d"}},
      {{q, R"(a\\\b d"e f"g h)"}, {p, R"(a\\\b)", "de fg", "h"}},
      {{q, R"(a\\\"b c d)"}, {p, R"(a\"b)", "c", "d"}},
      {{q, R"(a\\\\"b c" d e)"}, {p, R"(a\\b c)", "d", "e"}},
      {{q, R"(a"b"" c d)"}, {p, "ab\" c d"}},
      // Quotes and backslashes at the edges.
      {{q, R"("C:\runs\")", "z"}, {p, "C:\\runs\" z"}},
      {{q, R"("C:\runs\\")", "z"}, {p, "C:\\runs\\", "z"}},
      {{q, R"("open end)"}, {p, "open end"}},
      {{q, R"("")", R"("""")", "^&|<>%"}, {p, "", "\"", "^&|<>%"}},
  };
  for (const auto& c : cases) {
    std::remove("debugger.args");
    EXPECT_EQ(platform::spawn_wait(p, c.vector), 0);
    EXPECT_EQ(harness::read_args(join(dir, "debugger.args")), c.received)
        << "vector: " << testing::PrintToString(c.vector);
  }
}

TEST(Spawn, ExitStatusAndFailureToStart) {
  const std::string dir = harness::make_scratch_dir();
  const std::string p = join(dir, "dbg.exe");
  harness::copy_program(harness::standin_exe(), p);
  const InDirectory in(dir);

  for (const auto& [exit_text, status] :
       {std::pair<const char*, int>{"0", 0}, {"7", 7}, {"200", 200}, {"-1", harness::kFatalStatus}}) {
    harness::set_env("STANDIN_EXIT", exit_text);
    EXPECT_EQ(platform::spawn_wait(p, {p}), status) << exit_text;
  }
  harness::set_env("STANDIN_EXIT", std::nullopt);

  // A crashing child is a started child: its status is never -1.
  harness::make_installation(dir, {.engine = true, .agent = false, .help = false, .script = false});
  harness::write_file(join(dir, "r1.def"), "input: r1.inp\n");
  harness::write_file(join(dir, "r1.inp"), "standin: crash\n");
  const int crashed = platform::spawn_wait(join(join(dir, "xeq"), "ksmain.exe"), {"ksmain.exe", "r1"});
#ifdef _WIN32
  EXPECT_EQ(crashed, static_cast<int>(0xC0000005));  // the access violation's code
#else
  EXPECT_EQ(crashed, 128 + 11);  // SIGSEGV
#endif

  for (const std::string& missing : {join(dir, "nothere.exe"), std::string("korva-no-such-program.exe")}) {
    errno = 0;
    EXPECT_EQ(platform::spawn_wait(missing, {missing, "r1"}), -1) << missing;
    EXPECT_EQ(errno, ENOENT) << missing;
  }
}

TEST(Spawn, ProgramFoundAlongPath) {
  const std::string dir = harness::make_scratch_dir();
  const std::string bin = join(dir, "bin");
  harness::make_dir(bin);
  harness::copy_program(harness::standin_exe(), join(bin, "finder.exe"));
  const InDirectory in(dir);
  const PathPrepended path(bin);

  EXPECT_EQ(platform::search_path("finder.exe"), join(bin, "finder.exe"));
  EXPECT_EQ(platform::search_path("korva-no-such-program.exe"), "");
  EXPECT_EQ(platform::spawn_wait("finder.exe", {"finder.exe", "x"}), 0);
  EXPECT_EQ(harness::read_args(join(dir, "debugger.args")), (Args{"finder.exe", "x"}));
}

// korva's log is standard output reopened onto a file: what the engine
// prints must land in it, between korva's own lines.
TEST(Spawn, ChildWritesIntoReopenedStandardOutput) {
  const std::string dir = harness::make_scratch_dir();
  harness::make_installation(dir, {.engine = true, .agent = false, .help = false, .script = false});
  harness::write_file(join(dir, "r1.def"), "input: r1.inp\n");
  harness::write_file(join(dir, "r1.inp"), "standin: print engine line\\n\nstandin: eprint engine error\\n\n");
  const std::string log = join(dir, "r1.log2");
  const std::string engine = join(join(dir, "xeq"), "ksmain.exe");

  EXPECT_EXIT(
      {
        std::filesystem::current_path(dir);
        if (!std::freopen(log.c_str(), "w", stdout)) std::exit(2);
        std::printf("before\n");
        const int status = platform::spawn_wait(engine, {quoted(engine), "r1"});
        std::printf("after %d\n", status);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "engine error");
  EXPECT_EQ(harness::read_file(log), harness::text_mode("before\nengine line\nafter 0\n"));
}

TEST(Process, UserHostAndLiveness) {
  std::string name;
  EXPECT_TRUE(platform::user_name(name));
  EXPECT_FALSE(name.empty());
  EXPECT_FALSE(platform::host_name().empty());
  EXPECT_TRUE(platform::process_alive(platform::process_id()));
  // Ids that name no single process.
  for (long long pid : {0LL, -1LL, 0x7FFFFFFFFFFFLL}) EXPECT_FALSE(platform::process_alive(pid)) << pid;
}

}  // namespace
