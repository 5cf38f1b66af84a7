// Windows has no capture: it says so instead of running anything.
#include "platform/child.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

TEST(CaptureWin32, ReportsNotSupported) {
  platform::Captured result;
  result.status = 5;
  errno = 0;
  EXPECT_FALSE(platform::run_capture("cmd.exe", {"/c", "exit 0"}, result));
  EXPECT_EQ(errno, ENOSYS);
  EXPECT_EQ(result.status, -1);
}

}  // namespace
