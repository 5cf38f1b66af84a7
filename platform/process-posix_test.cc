// The posix spawn's own rules: signals in the child, the PATH-only lookup.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "platform/platform.h"
#include "tests/harness/harness.h"

namespace {

using harness::join;

TEST(SpawnPosix, ChildGetsInterruptAtDefaultWhileParentIgnoresIt) {
  platform::ignore_interrupts();
  // The child interrupts korva (its parent) and itself, as Ctrl-C reaches
  // both: the child dies of it, korva goes on. (The script is one quoted
  // element, as the vector is split by the Windows rules.)
  const int status = platform::spawn_wait("sh", {"sh", "-c", "\"kill -INT $PPID; kill -INT $$; exit 0\""});
  const int terminated =
      platform::spawn_wait("sh", {"sh", "-c", "\"kill -TERM $PPID; kill -TERM $$; exit 0\""});
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  EXPECT_EQ(status, 128 + SIGINT);
  EXPECT_EQ(terminated, 128 + SIGTERM);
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
  EXPECT_EQ(platform::spawn_wait("tool.exe", {"tool.exe"}), 0);
  errno = 0;
  EXPECT_EQ(platform::spawn_wait("here.exe", {"here.exe"}), -1);
  EXPECT_EQ(errno, ENOENT);
  // Named with a directory, it is started where it is.
  EXPECT_EQ(platform::spawn_wait("./here.exe", {"here.exe"}), 0);

  harness::set_env("PATH", previous_path);
  std::filesystem::current_path(previous_dir);
}

}  // namespace
