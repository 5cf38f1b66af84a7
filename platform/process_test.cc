// The spawn, the path search and the process queries, run against the
// stand-in programs on both builds.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <tuple>

#include "platform/child.h"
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
    EXPECT_TRUE(platform::spawn_wait(p, c.vector).started);
    EXPECT_EQ(harness::read_args(join(dir, "debugger.args")), c.received)
        << "vector: " << testing::PrintToString(c.vector);
  }
}

TEST(Spawn, ExitStatusAndFailureToStart) {
  const std::string dir = harness::make_scratch_dir();
  const std::string p = join(dir, "dbg.exe");
  harness::copy_program(harness::standin_exe(), p);
  const InDirectory in(dir);

  for (const auto& [exit_text, status, how] :
       {std::tuple<const char*, int, const char*>{"0", 0, ""},
        {"7", 7, "exit status 7"},
        {"200", 200, "exit status 200"},
        {"-1", harness::kFatalStatus, harness::kFatalStatus == 255 ? "exit status 255" : "exit status -1"}}) {
    harness::set_env("STANDIN_EXIT", exit_text);
    const platform::ChildEnd end = platform::spawn_wait(p, {p});
    EXPECT_TRUE(end.started) << exit_text;
    EXPECT_EQ(end.exit_status, status) << exit_text;
    EXPECT_EQ(end.signal, 0) << exit_text;
    EXPECT_EQ(platform::interrupt_of(end), 0) << exit_text;
    EXPECT_EQ(platform::abnormal_end_text(end), how) << exit_text;
  }
  harness::set_env("STANDIN_EXIT", std::nullopt);

  // A crash and an interrupt end a started child.
  harness::make_installation(dir, {.engine = true, .agent = false, .help = false, .script = false});
  const std::string engine = join(join(dir, "xeq"), "ksmain.exe");
  harness::write_file(join(dir, "r1.def"), "input: r1.inp\n");
  harness::write_file(join(dir, "r1.inp"), "standin: crash\n");
  const platform::ChildEnd crashed = platform::spawn_wait(engine, {"ksmain.exe", "r1"});
  EXPECT_TRUE(crashed.started);
  EXPECT_EQ(platform::interrupt_of(crashed), 0);
#ifdef _WIN32
  EXPECT_EQ(crashed.exit_status, static_cast<int>(0xC0000005));  // the access violation's code
  EXPECT_EQ(platform::abnormal_end_text(crashed), "exception 0xC0000005");
#else
  EXPECT_EQ(crashed.signal, SIGSEGV);
  EXPECT_EQ(platform::abnormal_end_text(crashed), "signal 11 (Segmentation fault)");
#endif
  harness::write_file(join(dir, "r1.inp"), "standin: interrupt\n");
  const platform::ChildEnd interrupted = platform::spawn_wait(engine, {"ksmain.exe", "r1"});
  EXPECT_TRUE(interrupted.started);
  EXPECT_EQ(platform::interrupt_of(interrupted), SIGINT);
#ifdef _WIN32
  EXPECT_EQ(platform::abnormal_end_text(interrupted), "exception 0xC000013A");
#else
  EXPECT_EQ(platform::abnormal_end_text(interrupted), "signal 2 (Interrupt)");
#endif

  for (const std::string& missing : {join(dir, "nothere.exe"), std::string("korva-no-such-program.exe")}) {
    errno = 0;
    const platform::ChildEnd end = platform::spawn_wait(missing, {missing, "r1"});
    EXPECT_FALSE(end.started) << missing;
    EXPECT_EQ(end.error, ENOENT) << missing;
    EXPECT_EQ(errno, ENOENT) << missing;
  }
}

// A start along PATH is tested through korva, with a debugger named without
// a folder: under Wine such a start fails in a process that has started a
// child before and then changed its PATH, which korva never does.
TEST(Spawn, ProgramFoundAlongPath) {
  const std::string dir = harness::make_scratch_dir();
  const std::string bin = join(dir, "bin");
  harness::make_dir(bin);
  harness::copy_program(harness::standin_exe(), join(bin, "finder.exe"));
  const InDirectory in(dir);
  const PathPrepended path(bin);

  EXPECT_EQ(platform::search_path("finder.exe"), join(bin, "finder.exe"));
  EXPECT_EQ(platform::search_path("korva-no-such-program.exe"), "");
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
        const platform::ChildEnd end = platform::spawn_wait(engine, {quoted(engine), "r1"});
        std::printf("after %d\n", end.exit_status);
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

// The clock of the sweep's records: the time of day, with a part of a
// second that moves while the whole seconds may not.
TEST(Process, ClockSecondsIsTheTimeOfDayToTheMillisecond) {
  const double first = platform::clock_seconds();
  const std::int64_t whole = platform::time_now();
  EXPECT_LE(std::abs(first - double(whole)), 1.5) << first << " " << whole;
  double later = first;
  const double until = platform::monotonic_seconds() + 3;
  while (later == first && platform::monotonic_seconds() < until) later = platform::clock_seconds();
  EXPECT_GT(later, first);
  EXPECT_LT(later - first, 0.5);
}

}  // namespace
