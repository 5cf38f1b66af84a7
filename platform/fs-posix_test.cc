/*
 * Checks the path functions as they work on POSIX, where only "/" separates and a path is plain
 * bytes. Relative cases are compared with the working directory read at the start, so the tests do
 * not depend on where they run from. The limit test builds its paths from path_limit itself, and
 * also checks that a failure leaves the output string alone.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

TEST(AbsolutePathPosix, JoinsAndFoldsLexically) {
  std::string cwd;
  ASSERT_TRUE(platform::current_directory(cwd));
  struct Case {
    std::string path;
    std::string absolute;
  };
  const Case cases[] = {
      {"/a/b/../c", "/a/c"},
      {"/a/./b/", "/a/b/"},
      {"/..", "/"},
      {"/../../x", "/x"},
      {"//a//b", "/a/b"},
      {"/", "/"},
      {"/a/b/..", "/a"},
      {"", cwd},
      {".", cwd},
      {"a\\b", cwd + "/a\\b"},  // a backslash is an ordinary character here
      {"missing/../x.inp", cwd + "/x.inp"},
  };
  for (const Case& c : cases) {
    std::string absolute;
    EXPECT_TRUE(platform::absolute_path(c.path, absolute)) << c.path;
    EXPECT_EQ(absolute, c.absolute) << c.path;
  }
}

TEST(AbsolutePathPosix, FailsPastThePathLimit) {
  std::string absolute = "unchanged";
  // A slash and path_limit() - 2 letters make path_limit() - 1 characters, which the closing NUL
  // fills up exactly; one letter more must fail.
  const std::string fits = "/" + std::string(platform::path_limit() - 2, 'a');
  EXPECT_TRUE(platform::absolute_path(fits, absolute));
  EXPECT_EQ(absolute, fits);
  absolute = "unchanged";
  EXPECT_FALSE(platform::absolute_path(fits + "b", absolute));
  EXPECT_EQ(absolute, "unchanged");
  // Folding happens before the limit applies.
  EXPECT_TRUE(platform::absolute_path(fits + "/x/..", absolute));
}

TEST(LastCharPositionPosix, IsAByteSearch) {
  EXPECT_EQ(platform::last_char_position("a\\b\\c", '\\'), 3u);
  // Three bytes of one UTF-8 character come before the slash, so its position is 3, not 1.
  EXPECT_EQ(platform::last_char_position("\xe8\xa1\xa8/x", '/'), 3u);
  EXPECT_EQ(platform::last_char_position("abc", '/'), std::string::npos);
}
