// The posix spawn's own rules: signals in the child, what the child does
// before it runs its program and how that fails, the PATH-only lookup.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/wait.h>

#include "platform/child.h"
#include "platform/platform.h"
#include "tests/harness/harness.h"

namespace {

using harness::join;

TEST(SpawnPosix, InterruptsArePassedOnToTheChildWhichHasThemAtDefault) {
  // In a process of its own, as korva is: what it notes stays noted.
  EXPECT_EXIT(
      {
        platform::take_interrupts(false);
        // The child interrupts itself while its parent catches the signal:
        // it dies of it. (Each script is one quoted element, as the vector
        // is split by the Windows rules.)
        const platform::ChildEnd interrupted = platform::spawn_wait("sh", {"sh", "-c", "\"kill -INT $$; exit 0\""});
        const int noted_before = platform::noted_interrupt();
        // A termination request to the parent alone reaches the child,
        // which would otherwise sleep on; the parent notes it.
        const platform::ChildEnd terminated =
            platform::spawn_wait("sh", {"sh", "-c", "\"kill -TERM $PPID; exec sleep 60\""});
        std::fprintf(stderr, "interrupted %d/%d noted %d, terminated %d/%d noted %d\n", interrupted.signal,
                     platform::interrupt_of(interrupted), noted_before, terminated.signal,
                     platform::interrupt_of(terminated), platform::noted_interrupt());
        std::exit(0);
      },
      testing::ExitedWithCode(0), "interrupted 2/2 noted 0, terminated 15/15 noted 15\n");
}

// Starts cat on its own status as a child of a group of its own, with
// interrupts taken and two signals ignored here, and tells its blocked
// signals and which of those four it ignores; ends the process.
[[noreturn]] void report_child_signals() {
  platform::take_interrupts(true);
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGHUP, SIG_IGN);
  platform::ChildSpec spec;
  spec.program = "/bin/cat";
  spec.argv = {"cat", "/proc/self/status"};
  spec.out.kind = platform::StreamKind::pipe;
  spec.own_group = true;
  platform::Child child;
  int error = 0;
  if (!platform::start_child(spec, child, &error)) std::exit(2);
  std::string out, err;
  platform::read_output(child, out, err);
  std::vector<platform::Child> children{child};
  platform::wait_any(children, 60000);
  const auto field = [&](const char* name) {
    const std::size_t at = out.find(name);
    return at == std::string::npos ? std::string(name) + " ?" : out.substr(at, out.find('\n', at) - at);
  };
  const unsigned long long ignored = std::strtoull(field("SigIgn:").substr(7).c_str(), nullptr, 16);
  const auto is_ignored = [&](int signal) { return int(ignored >> (signal - 1) & 1); };
  std::fprintf(stderr, "%s hup %d pipe %d int %d term %d\n", field("SigBlk:").c_str(), is_ignored(SIGHUP),
               is_ignored(SIGPIPE), is_ignored(SIGINT), is_ignored(SIGTERM));
  std::exit(0);
}

// A child of a group of its own starts with nothing blocked and the signals
// this process handles or ignores at their default, but for one ignored
// that nothing asked to reset (as a shell's nohup leaves hangups ignored).
TEST(SpawnPosix, TheChildStartsWithTheSignalsItShould) {
  EXPECT_EXIT(report_child_signals(), testing::ExitedWithCode(0),
              "SigBlk:\t0000000000000000 hup 1 pipe 0 int 0 term 0\n");
}

// Starts program in directory and tells whether it started, the reason it
// did not and whether a process of it is left; ends the process.
[[noreturn]] void report_failed_start(const std::string& program, const std::string& directory) {
  platform::ChildSpec spec;
  spec.program = program;
  spec.argv = {program};
  spec.directory = directory;
  spec.in.kind = platform::StreamKind::empty;
  platform::Child child;
  int error = 0;
  const bool started = platform::start_child(spec, child, &error);
  const bool none_left = ::waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD;
  std::fprintf(stderr, "started %d error %d none left %d\n", int(started), error, int(none_left));
  std::exit(0);
}

// What fails between the fork and the program's start is the start's
// failure, with the system's reason, and leaves no process behind.
TEST(SpawnPosix, AStartThatFailsInTheChildLeavesNoProcess) {
  const std::string dir = harness::make_scratch_dir();
  const std::string plain = join(dir, "plain.exe");
  harness::write_file(plain, "not a program\n");
  harness::copy_program(harness::standin_exe(), join(dir, "engine.exe"));
  const struct {
    std::string program, directory;
    int error;
  } cases[] = {
      {plain, "", EACCES},                                   // not executable
      {join(dir, "engine.exe"), join(dir, "none"), ENOENT},  // no such directory
      {join(dir, "none.exe"), "", ENOENT},                   // no such program
  };
  for (const auto& c : cases)
    EXPECT_EXIT(report_failed_start(c.program, c.directory), testing::ExitedWithCode(0),
                "started 0 error " + std::to_string(c.error) + " none left 1\n")
        << c.program << " in " << c.directory;
}

TEST(SpawnPosix, LooksAlongPathOnlyForExecutableFiles) {
  const std::string dir = harness::make_scratch_dir();
  const std::string plain = join(dir, "plain");
  const std::string exec = join(dir, "exec");
  harness::make_dir(plain);
  harness::make_dir(exec);
  // Not executable in the first directory, executable in the second; a
  // directory of the name in the first is no hit either.
  harness::write_file(join(plain, "tool.exe"), "#!/bin/sh\nexit 3\n");
  harness::copy_program(harness::standin_exe(), join(exec, "tool.exe"));
  harness::make_dir(join(plain, "sub.exe"));
  harness::copy_program(harness::standin_exe(), join(dir, "here.exe"));

  const std::filesystem::path previous_dir = std::filesystem::current_path();
  const std::string previous_path = std::getenv("PATH");
  std::filesystem::current_path(dir);
  // An empty entry would stand for the current directory.
  harness::set_env("PATH", "::" + plain + ":" + exec + ":" + previous_path);

  EXPECT_EQ(platform::search_path("tool.exe"), join(exec, "tool.exe"));
  EXPECT_EQ(platform::search_path("sub.exe"), "");
  EXPECT_EQ(platform::search_path("here.exe"), "");
  EXPECT_EQ(platform::spawn_wait("tool.exe", {"tool.exe"}).exit_status, 0);
  errno = 0;
  EXPECT_FALSE(platform::spawn_wait("here.exe", {"here.exe"}).started);
  EXPECT_EQ(errno, ENOENT);
  // Named with a directory, it is started where it is.
  EXPECT_TRUE(platform::spawn_wait("./here.exe", {"here.exe"}).started);

  harness::set_env("PATH", previous_path);
  std::filesystem::current_path(previous_dir);
}

}  // namespace
