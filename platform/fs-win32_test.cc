#include <gtest/gtest.h>

#include <mbctype.h>

#include <string>

#include "platform/platform.h"

// Under a double-byte code page the search steps over whole characters: the
// second byte of "\x95\x5c" (Shift-JIS) has the code of a backslash.
TEST(LastCharPositionWin32, StepsOverDoubleByteCharacters) {
  const int previous = _getmbcp();
  ASSERT_EQ(_setmbcp(932), 0);
  EXPECT_EQ(platform::last_char_position("dir\\\x95\x5c", '\\'), 3u);
  EXPECT_EQ(platform::last_char_position("\x95\x5c", '\\'), std::string::npos);
  EXPECT_EQ(platform::last_char_position("\x95\x5c\\x", '\\'), 2u);
  _setmbcp(previous);
  EXPECT_EQ(platform::last_char_position("a\\b\\c", '\\'), 3u);
}

TEST(AbsolutePathWin32, FailsPastMaxPath) {
  std::string absolute = "unchanged";
  EXPECT_TRUE(platform::absolute_path("C:\\" + std::string(200, 'a'), absolute));
  EXPECT_FALSE(platform::absolute_path("C:\\" + std::string(300, 'a'), absolute));
}
