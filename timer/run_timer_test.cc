// The timer in-process: what outlives one call is the message.
#include "timer/run_timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/harness/harness.h"
#include "timer/clock_text.h"

namespace {

struct RunTimerTest : ::testing::Test {
  std::string saved = ElapsedMessage;
  std::string file_arg = "/f" + harness::join(harness::make_scratch_dir(), "t.fil");
  void TearDown() override { ElapsedMessage = saved; }

  // Runs the timer with "kstime" before args; returns what it printed, line
  // ends as "\n" (the capture reads its file back in text mode).
  std::string timer(std::vector<const char*> args, int* result = nullptr) {
    args.insert(args.begin(), "kstime");
    ::testing::internal::CaptureStdout();
    const int r = run_timer(static_cast<int>(args.size()), args.data());
    std::string out = ::testing::internal::GetCapturedStdout();
    std::erase(out, '\r');
    if (result != nullptr) *result = r;
    return out;
  }
};

TEST_F(RunTimerTest, MessageStaysForLaterStops) {
  ElapsedMessage = "Elapsed time: ";
  int result = -1;
  // Given with START, it heads the STOP of that timing...
  EXPECT_EQ(timer({"start", "/q", file_arg.c_str(), "Build: "}, &result), "");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(ElapsedMessage, "Build: ");
  std::string out = timer({"stop", "/q", "/l", file_arg.c_str()}, &result);
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(out == "Build: 0 seconds\n" ||
              out == "Build: 1 second\n")
      << out;

  // ...and of every later one that names none.
  timer({"start", "/q", file_arg.c_str()});
  out = timer({"stop", "/q", "/l", file_arg.c_str()});
  EXPECT_EQ(out.rfind("Build: ", 0), 0u) << out;
  timer({"start", "/q", file_arg.c_str()});
  out = timer({"stop", "/q", "/l", file_arg.c_str(), "Run: "});
  EXPECT_EQ(out.rfind("Run: ", 0), 0u) << out;

  // A call that only shows the usage text takes no message; one that fails
  // does.
  timer({"pause", "Ignored: "}, &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ElapsedMessage, "Run: ");
  EXPECT_EQ(timer({"stop", "/q", file_arg.c_str(), "Failed: "}, &result),
            "Error: unable to retrieve starting time\n");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(ElapsedMessage, "Failed: ");
}

}  // namespace
