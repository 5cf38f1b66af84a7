// The file copies of the platform layer: byte for byte, replacing targets.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/harness/harness.h"

namespace {

using harness::join;

// Bytes a text-mode copy would change or cut: NUL, Ctrl-Z, CR, LF, 0xFF.
const std::string kAwkward = std::string("a\0b\x1a" "c\r\nd\n\xff", 10);

TEST(CopyFileReplace, CopiesBytesAndReplacesTheTarget) {
  const std::string dir = harness::make_scratch_dir();
  const std::string from = join(dir, "from"), to = join(dir, "to");
  harness::write_file(from, kAwkward);
  harness::write_file(to, "an older and longer target that must not show through");
  ASSERT_TRUE(platform::copy_file_replace(from, to));
  EXPECT_EQ(harness::read_file(to), kAwkward);
  EXPECT_EQ(harness::read_file(from), kAwkward);
  // Nothing is left beside the target.
  EXPECT_EQ(harness::list_dir(dir), (std::vector<std::string>{"from", "to"}));

  // An empty source meets the end of the file at the first read, and the longer content of the
  // target must still go.
  harness::write_file(from, "");
  ASSERT_TRUE(platform::copy_file_replace(from, to));
  EXPECT_EQ(harness::read_file(to), "");
}

// Two ways to fail: first no source, then a target in a folder that does not exist. The listing at
// the end shows that neither attempt made a new file.
TEST(CopyFileReplace, FailsWithoutSourceAndLeavesTheTarget) {
  const std::string dir = harness::make_scratch_dir();
  const std::string to = join(dir, "to");
  harness::write_file(to, "kept");
  EXPECT_FALSE(platform::copy_file_replace(join(dir, "missing"), to));
  EXPECT_EQ(harness::read_file(to), "kept");
  EXPECT_FALSE(platform::copy_file_replace(to, join(join(dir, "no-such-dir"), "x")));
  EXPECT_EQ(harness::list_dir(dir), (std::vector<std::string>{"to"}));
}

TEST(ConcatenateFiles, JoinsTheExistingPartsByteForByte) {
  const std::string dir = harness::make_scratch_dir();
  const std::string one = join(dir, "one"), two = join(dir, "two"), out = join(dir, "out");
  // Larger than one buffer, so that the loops go round.
  std::string big;
  // Stops at the first size of at least 3 * 1048576 + 17 = 3145745 bytes. The running number after
  // each ten awkward bytes makes the blocks differ, so that a lost, repeated or swapped block
  // shows in the comparison.
  for (int i = 0; big.size() < (3u << 20) + 17; ++i) big += kAwkward + std::to_string(i);
  harness::write_file(one, kAwkward);
  harness::write_file(two, big);
  harness::write_file(out, "an old target, longer than nothing");

  struct Case {
    std::vector<std::string> parts;
    std::string expected;
  };
  const Case cases[] = {
      {{one, two}, kAwkward + big},
      {{two, one}, big + kAwkward},
      {{one, join(dir, "missing")}, kAwkward},
      {{join(dir, "missing"), one}, kAwkward},
      {{join(dir, "missing")}, ""},
      {{}, ""},
  };
  // The cases share one target and run in order, so each also checks that the result before it is
  // gone: the third has to replace more than 3 MB with ten bytes.
  for (const Case& c : cases) {
    ASSERT_TRUE(platform::concatenate_files(c.parts, out)) << c.parts.size();
    EXPECT_EQ(harness::read_file(out), c.expected) << c.parts.size();
  }
}

TEST(ConcatenateFiles, FailsWhenTheTargetCannotBeWritten) {
  const std::string dir = harness::make_scratch_dir();
  const std::string one = join(dir, "one");
  harness::write_file(one, "x");
  // Cleared first, so that a value other than 0 afterwards comes from the failed join.
  errno = 0;
  EXPECT_FALSE(platform::concatenate_files({one}, join(join(dir, "no-such-dir"), "out")));
  EXPECT_NE(errno, 0);
  // A part that is there but cannot be read fails the join too.
  harness::make_dir(join(dir, "sub"));
  // On POSIX a folder can be opened for reading and the copying then fails; on Windows the open
  // itself is refused, with an error other than "not found". So neither takes it for a missing
  // part.
  EXPECT_FALSE(platform::concatenate_files({one, join(dir, "sub")}, join(dir, "out")));
}

TEST(RenameReplace, ReplacesAnExistingTarget) {
  const std::string dir = harness::make_scratch_dir();
  const std::string from = join(dir, "from"), to = join(dir, "to");
  harness::write_file(from, "new");
  harness::write_file(to, "old");
  ASSERT_TRUE(platform::rename_replace(from, to));
  EXPECT_EQ(harness::read_file(to), "new");
  EXPECT_FALSE(harness::exists(from));
  // The source has gone with the first rename, so the second fails and must leave the target as it
  // is.
  EXPECT_FALSE(platform::rename_replace(from, to));
  EXPECT_EQ(harness::read_file(to), "new");
}

}  // namespace
