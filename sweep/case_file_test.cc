#include "sweep/case_file.h"

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/harness/harness.h"

namespace sweep {
namespace {

using harness::join;

TEST(CaseFile, RunidIsTheOneKorvaUses) {
  const struct {
    std::vector<std::string> words;
    const char* runid;
  } cases[] = {
      {{"cooler"}, "cooler"},
      {{"cooler.inp", "c17", "/batch"}, "c17"},
      {{"studies/cooler/c17.inp"}, "c17"},
      {{"studies\\cooler.x.inp"}, "cooler.x"},
      {{"cooler", "c17", "c18"}, "c18"},
      {{"cooler", "c17", "test"}, "c17"},
      {{"cooler", "getridof", "/log"}, "cooler"},
      {{"cooler", "/ucost", "prices"}, "cooler"},
      {{"heat exchanger", "h 1"}, "h 1"},
  };
  for (const auto& c : cases) EXPECT_EQ(runid_of_words(c.words), c.runid) << c.words[0];
}

TEST(CaseFile, WordsSurviveTheirQuoting) {
  const std::vector<std::string> words{"a b", "a\"b", "", "x\\", "tab\there", "c:\\dir x\\", "&%x%$(y)"};
  EXPECT_EQ(split_words(join_words(words)), words);
}

TEST(CaseFile, FolderStepsForCdLines) {
  const char sep = platform::kNativeSeparator;
  const std::string up = std::string("..") + sep;
  EXPECT_EQ(folder_step(".", "a"), "a");
  EXPECT_EQ(folder_step(std::string("s") + sep + "a", std::string("s") + sep + "b"), up + "b");
  EXPECT_EQ(folder_step("a", "."), "..");
  EXPECT_EQ(folder_step("a", "a"), ".");
}

// Where a path's last component begins, and a folder without the
// separators it ends with, in the platform's forms.
TEST(CaseFile, PathPieces) {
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

// Each line of a case file, alone or after others: the cases it gives or
// the refusal it earns.
TEST(CaseFile, GrammarAndRefusals) {
  const std::string base = harness::make_scratch_dir();
  harness::make_dir(join(base, "a"));
  harness::make_dir(join(base, "b c"));
  const std::string a = "a", bc = "b c";
  struct Expected {
    int line;
    std::string folder, runid, words;
  };
  const struct {
    const char* text;
    std::vector<Expected> cases;
    std::vector<std::string> errors;
  } table[] = {
      {"# only a comment\n\n   \t\n", {}, {}},
      {"korva cooler c17 /batch\r\n", {{1, ".", "c17", "cooler c17 /batch"}}, {}},
      {"  KORVA \"heat exchanger\" h1 /log", {{1, ".", "h1", "\"heat exchanger\" h1 /log"}}, {}},
      {"cd a\nkorva x\ncd \"../b c\"\nkorva y\ncd ..\nkorva z",
       {{2, a, "x", "x"}, {4, bc, "y", "y"}, {6, ".", "z", "z"}},
       {}},
      {"cd a\nkorva x\ncd .\nkorva y", {{2, a, "x", "x"}, {4, a, "y", "y"}}, {}},
      {"echo hi\nkorva\n", {}, {"line 1: not a korva, cd, param or value line, a comment or a blank line",
                                "line 2: korva needs an input file"}},
      {"cd nowhere\ncd b c\n", {}, {"line 1: folder nowhere does not exist",
                                    "line 2: cd needs one folder (in double quotes when it holds a blank)"}},
      {"korva x c1\nkorva y C1\ncd a\nkorva c1\n",
       {{1, ".", "c1", "x c1"}, {4, a, "c1", "c1"}},
       {"line 2: runid C1 is also the runid of line 1 in folder ."}},
  };
  for (const auto& row : table) {
    CaseFile file;
    std::vector<std::string> errors;
    parse_case_text(row.text, base, file, errors);
    EXPECT_EQ(errors, row.errors) << row.text;
    ASSERT_EQ(file.cases.size(), row.cases.size()) << row.text;
    for (std::size_t i = 0; i < row.cases.size(); ++i) {
      const Case& got = file.cases[i];
      EXPECT_EQ(got.line, row.cases[i].line) << row.text;
      EXPECT_EQ(file.folders[got.folder].shown, row.cases[i].folder) << row.text;
      EXPECT_EQ(got.runid, row.cases[i].runid) << row.text;
      EXPECT_EQ(join_words(got.words), row.cases[i].words) << row.text;
    }
  }
}

// Param lines give the parameters of the korva line after them; value
// lines stand for the whole file, wherever they are.
TEST(CaseFile, ParamAndValueLines) {
  const std::string base = harness::make_scratch_dir();
  const struct {
    const char* text;
    std::vector<std::string> params;  // each case's, as a param line shows them
    std::vector<std::string> values;  // name file text last
    std::vector<std::string> errors;
  } table[] = {
      {"param T=300 \"F=crude oil\"\nkorva a\nkorva b\nPARAM E=\nparam \"Q=\\\"x\\\"\"\nkorva c\n",
       {"T=300 \"F=crude oil\"", "", "E= \"Q=\\\"x\\\"\""}, {}, {}},
      {"korva a\nvalue duty rep \"Duty:\"\nvalue n log \"it er\" /last\n", {""}, {"duty rep Duty: 0", "n log it er 1"}, {}},
      {"param T=1\nparam T=2\nkorva a\nparam x\nkorva b\nparam P=1\n", {"T=1", ""}, {},
       {"line 2: param T is given twice for one case", "line 4: param needs words NAME=VALUE, NAME of letters, digits and _: x",
        "line 6: param with no korva line after it"}},
      {"value a rep x\nvalue a log y\nvalue b rep\nparam a=1\nkorva c\n", {"a=1"}, {"a rep x 0"},
       {"line 2: value a is also the value of line 1",
        "line 3: value needs NAME FILE TEXT, and /last after them for the last line that holds TEXT",
        "line 1: value a has the name of a parameter of line 5"}},
  };
  for (const auto& row : table) {
    CaseFile file;
    std::vector<std::string> errors;
    parse_case_text(row.text, base, file, errors);
    EXPECT_EQ(errors, row.errors) << row.text;
    std::vector<std::string> params, values;
    for (const Case& c : file.cases) params.push_back(parameters_text(c.params));
    for (const ValueLine& v : file.values)
      values.push_back(v.name + " " + v.file + " " + v.text + " " + (v.last ? "1" : "0"));
    EXPECT_EQ(params, row.params) << row.text;
    EXPECT_EQ(values, row.values) << row.text;
  }
}

}  // namespace
}  // namespace sweep
