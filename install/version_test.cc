/*
 * Checks the text for each code, the sharing of the composed buffer, and how the patch suffix and
 * the product mode change later answers. Most checks go through a helper that returns a copy; the
 * sharing test keeps the raw pointers, because there the rewriting itself is under test.
 */
#include "install/version.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Copies the text into a string, so the result stays as it was when a later call rewrites the
// shared buffer.
std::string vstring(int code) {
  const char* text = nullptr;
  ZEVER_GET_VSTRINGS(code, &text);
  return text;
}

// The facility is process-wide; every test leaves it as a new process has it.
struct Version : ::testing::Test {
  void TearDown() override {
    ZEVER_SET_PATCH_SUFFIX("");
    ZEVER_SET_PRODUCT_MODE(1);
  }
};

TEST_F(Version, Codes) {
  // The codes just outside the valid range, 0 and 9, are covered along with negative ones. The
  // lowest int is written as a subtraction because 2147483648 does not fit an int.
  const struct {
    int code;
    const char* text;
  } kCases[] = {
      {1, "38.0"},
      {2, "38.0  "},
      {3, "SOFTWARE\\Korvalabs\\Korvasim\\38.0"},
      {4, "0"},
      {5, "380"},
      {6, "September 04 2020"},
      {7, "38.0   Build 380"},
      {8, "SOFTWARE\\Korvalabs\\Korvabase\\38.0"},
      {0, "ZEVER_GET_VSTRINGS: bad string_code: 0"},
      {9, "ZEVER_GET_VSTRINGS: bad string_code: 9"},
      {-1, "ZEVER_GET_VSTRINGS: bad string_code: -1"},
      {-2147483647 - 1, "ZEVER_GET_VSTRINGS: bad string_code: -2147483648"},
  };
  for (const auto& c : kCases) EXPECT_EQ(vstring(c.code), c.text) << c.code;
}

TEST_F(Version, ComposedCodesShareOneBuffer) {
  const char* version = nullptr;
  const char* product_key = nullptr;
  const char* base_key = nullptr;
  ZEVER_GET_VSTRINGS(1, &version);
  ZEVER_GET_VSTRINGS(3, &product_key);
  ZEVER_GET_VSTRINGS(8, &base_key);
  EXPECT_STREQ(version, "38.0");
  const char* later = nullptr;
  ZEVER_GET_VSTRINGS(7, &later);
  // Compares the two addresses, not the characters: the pointer from the first call now shows the
  // text of the later one.
  EXPECT_EQ(version, later);
  EXPECT_STREQ(version, "38.0   Build 380");
  ZEVER_GET_VSTRINGS(42, &later);
  EXPECT_STREQ(version, "ZEVER_GET_VSTRINGS: bad string_code: 42");
  // The constants keep their texts whatever the buffer holds.
  EXPECT_STREQ(product_key, "SOFTWARE\\Korvalabs\\Korvasim\\38.0");
  EXPECT_STREQ(base_key, "SOFTWARE\\Korvalabs\\Korvabase\\38.0");
}

TEST_F(Version, PatchSuffix) {
  // Only a space ends the suffix. A tab counts as one of the two characters, and a leading space
  // leaves nothing.
  const struct {
    const char* given;
    const char* stored;
  } kCases[] = {
      {"ab", "ab"}, {"abc", "ab"}, {"a b", "a"}, {" a", ""}, {"a", "a"}, {"", ""}, {"a ", "a"}, {"x\ty", "x\t"},
  };
  for (const auto& c : kCases) {
    ZEVER_SET_PATCH_SUFFIX(c.given);
    const std::string suffix = c.stored;
    // The suffix follows the number directly in all three composed texts, ahead of the blanks and
    // the build number.
    EXPECT_EQ(vstring(1), "38.0" + suffix) << '"' << c.given << '"';
    EXPECT_EQ(vstring(2), "38.0" + suffix + "  ") << '"' << c.given << '"';
    EXPECT_EQ(vstring(7), "38.0" + suffix + "   Build 380") << '"' << c.given << '"';
  }
  // A shorter suffix after a longer one leaves nothing of the longer behind.
  ZEVER_SET_PATCH_SUFFIX("xy");
  // If the setter did not clear its old characters first, the "y" would remain and the version
  // would read "38.0zy".
  ZEVER_SET_PATCH_SUFFIX("z");
  EXPECT_EQ(vstring(1), "38.0z");
}

TEST_F(Version, ProductMode) {
  // Mode 2 is set before each of the other values, so a result of 1 shows a real change and not a
  // mode left over from the previous row.
  const struct {
    int set;
    int reported;
    const char* key;
  } kCases[] = {
      {2, 2, "SOFTWARE\\Korvalabs\\Korvamix\\38.0"},  {0, 1, "SOFTWARE\\Korvalabs\\Korvasim\\38.0"},
      {2, 2, "SOFTWARE\\Korvalabs\\Korvamix\\38.0"},  {1, 1, "SOFTWARE\\Korvalabs\\Korvasim\\38.0"},
      {2, 2, "SOFTWARE\\Korvalabs\\Korvamix\\38.0"},  {3, 1, "SOFTWARE\\Korvalabs\\Korvasim\\38.0"},
      {2, 2, "SOFTWARE\\Korvalabs\\Korvamix\\38.0"},  {-2, 1, "SOFTWARE\\Korvalabs\\Korvasim\\38.0"},
  };
  // Starts at 0, a value the getter does not report, so the 1 expected below must have been
  // written by the call.
  int mode = 0;
  ZEVER_GET_PRODUCT_MODE(&mode);
  EXPECT_EQ(mode, 1);
  for (const auto& c : kCases) {
    ZEVER_SET_PRODUCT_MODE(c.set);
    ZEVER_GET_PRODUCT_MODE(&mode);
    EXPECT_EQ(mode, c.reported) << c.set;
    EXPECT_EQ(vstring(3), c.key) << c.set;
    // The base-system key stays the same in both modes.
    EXPECT_EQ(vstring(8), "SOFTWARE\\Korvalabs\\Korvabase\\38.0") << c.set;
  }
}

}  // namespace
