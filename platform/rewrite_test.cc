// Text files written from their start over whatever an earlier run left.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/harness/harness.h"

namespace {

using harness::join;

// True only when the file opens and close_rewrite reports success; the stream is handed to
// close_rewrite and must not be closed again.
bool rewrite(const std::string& path, const std::string& text) {
  std::FILE* file = platform::open_rewrite(path);
  if (file == nullptr) return false;
  std::fputs(text.c_str(), file);
  return platform::close_rewrite(file);
}

TEST(OpenRewrite, LeavesExactlyWhatWasWritten) {
  const std::string dir = harness::make_scratch_dir();
  const std::string path = join(dir, "case.sta");
  struct Case {
    const char* before;  // nullptr: no file yet
    const char* text;
  };
  // The long status line would show its old tail after the new text if the file kept its length.
  // The F and 3 lines have equal length, so there only the content can tell old from new, and the
  // last case must leave an empty file.
  const Case cases[] = {
      {nullptr, "B - korinp=case\n"},
      {"an earlier status line much longer than the new one\n", "3 - korinp=case\n"},
      {"short\n", "a line longer than the file it replaces\nand a second\n"},
      {"F - korinp=case\n", "3 - korinp=case\n"},
      {"something\n", ""},
  };
  for (const Case& c : cases) {
    if (c.before != nullptr) harness::write_file(path, c.before);
    ASSERT_TRUE(rewrite(path, c.text)) << c.text;
    EXPECT_EQ(harness::read_file(path), harness::text_mode(c.text)) << c.text;
  }
  // No temporary or backup file may stay beside the target.
  EXPECT_EQ(harness::list_dir(dir), (std::vector<std::string>{"case.sta"}));
}

TEST(OpenRewrite, FailsWhereNoFileCanBeMade) {
  const std::string dir = harness::make_scratch_dir();
  // A missing parent folder is an error and is not created.
  EXPECT_EQ(platform::open_rewrite(join(join(dir, "no-such-dir"), "x.cod")), nullptr);
  EXPECT_EQ(platform::open_rewrite(dir), nullptr);  // a directory
}

}  // namespace
