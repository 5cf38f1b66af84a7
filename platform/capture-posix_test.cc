// Capturing a program's streams and status, with its arguments unchanged.
#include "platform/child.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>

namespace {

TEST(CapturePosix, BothStreamsAndTheStatusWordsUnchanged) {
  // Words that a shell or the Windows rules would change arrive as given;
  // much on both streams at once shows that neither pipe blocks the other.
  const std::vector<std::string> words = {"", "a b", "it's", "\"q\"", "$(x) & %", "back\\slash"};
  std::vector<std::string> args = {"-c",
                                   "for w in \"$@\"; do printf '[%s]' \"$w\"; done; "
                                   "head -c 300000 /dev/zero | tr '\\0' e >&2; "
                                   "head -c 300000 /dev/zero | tr '\\0' o; exit 7",
                                   "sh"};
  args.insert(args.end(), words.begin(), words.end());
  platform::Captured result;
  ASSERT_TRUE(platform::run_capture("sh", args, result));
  EXPECT_EQ(result.status, 7);
  EXPECT_EQ(result.out, "[][a b][it's][\"q\"][$(x) & %][back\\slash]" + std::string(300000, 'o'));
  EXPECT_EQ(result.err, std::string(300000, 'e'));
  EXPECT_FALSE(result.truncated);
}

TEST(CapturePosix, SignalStatusEmptyInputAndMissingProgram) {
  platform::Captured result;
  ASSERT_TRUE(platform::run_capture("sh", {"-c", "cat; kill -TERM $$"}, result));
  EXPECT_EQ(result.status, 128 + SIGTERM);
  EXPECT_EQ(result.out, "");  // standard input is empty, not the caller's

  errno = 0;
  EXPECT_FALSE(platform::run_capture("no-such-program-of-korva", {}, result));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(platform::run_capture("/no/such/program", {}, result));
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace
