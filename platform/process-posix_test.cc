// The posix spawn's own rules: signals in the child, the PATH-only lookup.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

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
