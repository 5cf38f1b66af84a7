#include "sweep/paths.h"

#include <gtest/gtest.h>

#include "platform/platform.h"

namespace sweep {
namespace {

// The folder of a cd line between two absolute folders, in the platform's
// forms: relative where they share a folder below the root or one lies
// below the other, whole otherwise.
TEST(Paths, RelativeFoldersForCdLines) {
  struct Step {
    const char* from;
    const char* to;
    const char* folder;
  };
  const Step posix[] = {
      {"/w/s", "/w/s", "."},           {"/w/s/", "/w/s", "."},         {"/w/s", "/w/s/a/b", "a/b"},
      {"/w/s", "/w/t", "../t"},        {"/w/s/x", "/w/t/y", "../../t/y"}, {"/w/s/x", "/w", "../.."},
      {"/w/s", "/d/x", "/d/x"},        {"/w", "/d/", "/d"},            {"/", "/d", "d"},
      {"/w/s", "/", "/"},              {"/w/S", "/w/s/a", "../s/a"},   {"/w/a\\b", "/w/a", "../a"},
  };
  const Step windows[] = {
      {"C:\\w\\s", "C:\\w\\s\\a", "a"},      {"C:\\w\\s", "C:\\w\\t", "..\\t"},
      {"C:\\w\\S", "c:\\W\\s\\a", "a"},      {"C:\\w\\s", "C:/w/t/", "..\\t"},
      {"C:\\w\\s", "D:\\w\\s", "D:\\w\\s"},  {"C:\\w\\s", "C:\\x", "C:\\x"},
      {"C:\\", "C:\\x", "x"},                {"C:\\w", "\\\\h\\s\\w", "\\\\h\\s\\w"},
      {"\\\\h\\s\\w\\a", "\\\\h\\s\\w\\b", "..\\b"}, {"\\\\h\\s\\a", "\\\\h\\s\\b", "\\\\h\\s\\b"},
      {"\\\\h\\s\\a", "\\\\h\\t\\a", "\\\\h\\t\\a"}, {"\\\\h\\s", "\\\\h\\s\\a", "a"},
  };
  if (platform::kNativeSeparator == '\\')
    for (const Step& c : windows) EXPECT_EQ(relative_folder(c.from, c.to), c.folder) << c.from << " to " << c.to;
  else
    for (const Step& c : posix) EXPECT_EQ(relative_folder(c.from, c.to), c.folder) << c.from << " to " << c.to;
}

// Where a path's last component begins, and a folder without the
// separators it ends with, in the platform's forms.
TEST(Paths, PathPieces) {
  const bool windows = platform::kNativeSeparator == '\\';
  const struct {
    const char* path;
    std::size_t name_start;
  } names[] = {
      {"", 0}, {"c17.inp", 0}, {"/", 1}, {"/studies/c17.inp", 9}, {"studies/", 8},
      // A colon is a drive only on Windows; on posix it is part of a name.
      {"a:x.inp", windows ? 2u : 0u}, {"/x/a:b", 3},
      {"C:\\runs\\c17.inp", windows ? 8u : 0u},
  };
  for (const auto& n : names) EXPECT_EQ(name_start(n.path), n.name_start) << n.path;
  const struct {
    const char* folder;
    const char* without;
  } folders[] = {
      {"/", "/"}, {"/a/", "/a"}, {"/a//", "/a"}, {"/a", "/a"},
      {"a:/", windows ? "a:/" : "a:"}, {"C:\\", "C:\\"}, {"C:\\a\\", windows ? "C:\\a" : "C:\\a\\"},
  };
  for (const auto& f : folders) EXPECT_EQ(without_trailing_separators(f.folder), f.without) << f.folder;
}

}  // namespace
}  // namespace sweep
