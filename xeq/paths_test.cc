/*
 * Checks the path and quoting helpers, mostly through tables of inputs and expected results, with
 * the input shown when a case fails. The full_path_of and file_exists tests work on the real
 * working directory, where a probe file is made and removed, so that directory must be writable.
 * Expected absolute paths follow the platform's own separator, while the separator search and the
 * device names are expected to be the same everywhere. quote_if_spaced and full_path_of return
 * references to shared buffers, so a result has to be compared before the next call to the same
 * helper.
 */
#include "xeq/paths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/platform.h"

namespace {

// A string, not a char: adding a char to a literal such as "sub" would move the pointer instead of
// joining text.
const std::string kSep(1, platform::kNativeSeparator);

std::string working_directory() {
  std::string directory;
  // EXPECT and not ASSERT, since gtest's ASSERT macros return without a value and cannot stand in
  // a function that returns a string.
  EXPECT_TRUE(platform::current_directory(directory));
  return directory;
}

// The directory joined to a name, as an absolute form ends: a root keeps its
// own trailing separator.
std::string under(const std::string& directory, const std::string& name) {
  // For the root "/" and "y.inp" this gives "/y.inp", not "//y.inp".
  if (!directory.empty() && directory.back() == platform::kNativeSeparator) return directory + name;
  return directory + kSep + name;
}

}  // namespace

TEST(QuoteIfSpaced, QuotesTextWithABlankOnly) {
  struct Case {
    const char* text;
    const char* quoted;
  };
  // Only the blank character brings quotes, a tab does not. Quotes already in the text are neither
  // recognised nor escaped, so text that has them and a blank gets a second pair.
  const Case cases[] = {
      {"C:\\work dir\\a.inp", "\"C:\\work dir\\a.inp\""},
      {"C:\\work\\a.inp", "C:\\work\\a.inp"},
      {"", ""},
      {"tab\there", "tab\there"},
      {"\"already quoted\"", "\"\"already quoted\"\""},
      {" ", "\" \""},
  };
  for (const Case& c : cases) EXPECT_EQ(quote_if_spaced(c.text), c.quoted) << c.text;
}

// The addresses are compared as well as the text: the second call overwrites what the first
// reference shows.
TEST(QuoteIfSpaced, ResultsShareOneBuffer) {
  const std::string& first = quote_if_spaced("first one");
  const std::string& second = quote_if_spaced("second");
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(first, "second");
}

// Texts around and far past the buffer's first capacity, one after another
// in one buffer: each comes back whole, however long the one before it.
TEST(QuoteIfSpaced, TextsOfEveryLengthComeBackWhole) {
  // Quoting needs length + 3 characters and the capacity starts at 256, so 253 just fits and 254
  // makes it grow to 354. The short lengths after 1000 and 4000 check that nothing of a longer
  // text is left behind. No length may be 0, because length - 1 is taken below.
  for (const std::size_t length : {1u, 252u, 253u, 254u, 255u, 256u, 257u, 1000u, 3u, 4000u, 300u}) {
    const std::string plain(length, 'x');
    EXPECT_EQ(quote_if_spaced(plain), plain) << length;
    const std::string spaced = std::string(length - 1, 'y') + " ";
    EXPECT_EQ(quote_if_spaced(spaced), "\"" + spaced + "\"") << length;
  }
}

TEST(LastPathSeparator, FindsTheRightmostOfTheThree) {
  const std::string::size_type none = std::string::npos;
  struct Case {
    const char* path;
    std::string::size_type position;
  };
  // The rightmost position wins whatever the character: "a/b:c" gives 3, not the slash at 1. A
  // separator at position 0 must stay distinct from none.
  const Case cases[] = {
      {"C:name", 1},       {"dir/sub\\name", 7}, {"dir\\sub/name", 7}, {"a:\\b", 2},
      {"name", none},      {"", none},           {"a/b:c", 3},         {"/", 0},
      {"x\\y\\z\\", 5},    {"c:\\my.dir\\case1", 9},
  };
  for (const Case& c : cases) EXPECT_EQ(last_path_separator(c.path), c.position) << c.path;
}

// The name is cut at its first dot, so "aux.tar.gz" is tested as "aux", and blanks left at the end
// are dropped, as in "AUX .txt". Only the last component counts, so "aux\\x" is no device.
TEST(IsDeviceName, TheReservedNamesWithAnyCaseOrExtension) {
  const struct {
    const char* name;
    bool device;
  } cases[] = {
      {"con", true},      {"PRN", true},       {"Aux", true},        {"nul", true},     {"COM1", true},
      {"com9", true},     {"LPT1", true},      {"lpt9", true},       {"Aux.txt", true}, {"nul.dat", true},
      {"aux.tar.gz", true}, {"AUX .txt", true}, {"sub\\aux", true},   {"d:COM1", true},  {"a/b/lpt5.x", true},
      {"com0", false},    {"lpt10", false},    {"com", false},       {"auxi", false},   {"xaux", false},
      {"aux_1", false},   {"conx.txt", false}, {"cooler", false},    {"", false},       {"aux\\x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_device_name(c.name), c.device) << c.name;
}

TEST(FullPathOf, RelativeNamesResolveAgainstTheWorkingDirectory) {
  const std::string cwd = working_directory();
  const std::string name = "korva_paths_test_probe.inp";
  // A probe left by an interrupted run would make the first checks run against an existing file.
  std::remove(name.c_str());

  const std::string expected = under(cwd, name);
  EXPECT_EQ(full_path_of(name), expected);
  EXPECT_EQ(full_path_of("sub" + kSep + ".." + kSep + name), expected);
  EXPECT_EQ(full_path_of("." + kSep + name), expected);

  // The same whether the file exists or not.
  std::FILE* file = std::fopen(name.c_str(), "w");
  // Stops the test here, since fclose must not be given a null stream.
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  EXPECT_EQ(file_exists(name), 1);
  EXPECT_EQ(full_path_of(name), expected);
  std::remove(name.c_str());
  EXPECT_EQ(file_exists(name), 0);

  const std::string::size_type cut = cwd.rfind(platform::kNativeSeparator);
  ASSERT_NE(cut, std::string::npos);
  if (cut + 1 < cwd.size()) {  // the working directory is not a root
    // A parent that is a root keeps its separator: "/home/u" gives "/home", but "/work" gives "/"
    // and "C:\work" gives "C:\".
    const std::string parent = cut == 0 || cwd[cut - 1] == ':' ? cwd.substr(0, cut + 1) : cwd.substr(0, cut);
    EXPECT_EQ(full_path_of(".." + kSep + "y.inp"), under(parent, "y.inp"));
  }
}

// The last case of each table has one ".." more than there are directories to leave, and stays at
// the root.
TEST(FullPathOf, AbsolutePathsFoldDots) {
  struct Case {
    const char* path;
    const char* absolute;
  };
#ifdef _WIN32
  const Case cases[] = {
      {"C:\\work\\run\\..\\y.inp", "C:\\work\\y.inp"},
      {"C:\\work\\.\\x.inp", "C:\\work\\x.inp"},
      {"C:\\work\\run\\..\\..\\..\\z", "C:\\z"},
  };
#else
  const Case cases[] = {
      {"/work/run/../y.inp", "/work/y.inp"},
      {"/work/./x.inp", "/work/x.inp"},
      {"/work/run/../../../z", "/z"},
  };
#endif
  for (const Case& c : cases) EXPECT_EQ(full_path_of(c.path), c.absolute) << c.path;
}

TEST(FullPathOf, TooLongForThePlatformGivesTheNameWhole) {
  const std::string name = std::string(platform::path_limit() + 10, 'n') + ".dat";
  EXPECT_EQ(full_path_of(name), name);
  // One character over the limit, counting the separator, and already absolute in form: it too
  // must come back uncut.
  const std::string absolute = kSep + std::string(platform::path_limit(), 'm');
  EXPECT_EQ(full_path_of(absolute), absolute);
}

TEST(FileExists, DirectoriesAndFilesCount) {
  EXPECT_EQ(file_exists("."), 1);
  EXPECT_EQ(file_exists(working_directory()), 1);
  EXPECT_EQ(file_exists("korva_no_such_file.xyz"), 0);
  EXPECT_EQ(file_exists(""), 0);
}
