#include "sweep/case_file.h"

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/harness/harness.h"

namespace sweep {
namespace {

using harness::join;

TEST(CaseFile, RunidIsTheOneKorvaUses) {
  // At most two words after the input are looked at, and the later one wins: "cooler c17 c18" sets
  // c17, then replaces it by c18. A third word "test" is skipped, which leaves c17. A word that
  // begins with "/" ends the search, so "prices" after "/ucost" is not taken for a runid.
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

// The word a korva line names an input file by: korva adds ".inp" to a
// name without a dot, so only that extension, as the file system compares
// it, is left off.
TEST(CaseFile, InputWords) {
  const bool windows = platform::kNamesIgnoreCase;
  const struct {
    const char* name;
    const char* word;
  } cases[] = {
      {"w.inp", "w"},       {"w.INP", windows ? "w" : "w.INP"}, {"w.Inp", windows ? "w" : "w.Inp"},
      {"w.dat", "w.dat"},   {"a.b.inp", "a.b.inp"},             {".inp", ".inp"},
      {"w", "w"},           {"heat exchanger.inp", "heat exchanger"},
  };
  for (const auto& c : cases) EXPECT_EQ(input_word(c.name), c.word) << c.name;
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
      {"echo hi\nkorva\n", {}, {"line 1: not a korva, cd, param, value or chain line, a comment or a blank line",
                                "line 2: korva needs an input file"}},
      {"cd nowhere\ncd b c\n", {}, {"line 1: folder nowhere does not exist",
                                    "line 2: cd needs one folder (in double quotes when it holds a blank)"}},
      {"korva x c1\nkorva y C1\ncd a\nkorva c1\n",
       {{1, ".", "c1", "x c1"}, {4, a, "c1", "c1"}},
       {"line 2: runid C1 is also the runid of line 1 in folder ."}},
      // Refusals of either kind told in the order of their lines; a third
      // case of one runid named by the first.
      {"korva r1\nkorva a r1\nkorva\nkorva b R1\n\"korva\" q\n",
       {{1, ".", "r1", "r1"}, {5, ".", "q", "q"}},
       {"line 2: runid r1 is also the runid of line 1 in folder .", "line 3: korva needs an input file",
        "line 4: runid R1 is also the runid of line 1 in folder ."}},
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
      EXPECT_EQ(words_of(file, got), row.cases[i].words) << row.text;
    }
  }
}

// A file of thousands of lines, whose korva lines are split on several
// threads: each case keeps its own line, folder, words and parameters, in
// the order of the file, and the refusals come in the order of their lines.
TEST(CaseFile, LargeFileKeepsEveryCaseInItsPlace) {
  const std::string base = harness::make_scratch_dir();
  harness::make_dir(join(base, "a"));
  harness::make_dir(join(base, "b c"));
  std::string text;
  struct Expected {
    int line;
    std::string folder, runid, words, params;
  };
  std::vector<Expected> want;
  std::vector<std::string> errors;
  int line = 0;
  std::string folder = ".";
  for (int i = 0; i < 6000; ++i) {
    if (i % 500 == 0) {
      const bool to_a = (i / 500) % 2 == 0;
      text += to_a ? (folder == "." ? "cd a\n" : "cd ../a\n") : "cd \"../b c\"\n";
      folder = to_a ? "a" : "b c";
      ++line;
    }
    std::string params;
    if (i % 7 == 0) {
      params = "T=" + std::to_string(i);
      text += "param " + params + "\n";
      ++line;
    }
    const std::string runid = "c" + std::to_string(i);
    if (i == 3001) {
      text += "korva /batch\n";
      errors.push_back("line " + std::to_string(++line) + ": korva needs an input file");
      continue;
    }
    if (i == 4999) {  // the runid of case 4500, in the same folder
      text += "korva x C4500\n";
      errors.push_back("line " + std::to_string(++line) + ": runid C4500 is also the runid of line " +
                       std::to_string(want[4499].line) + " in folder " + folder);
      continue;
    }
    text += "korva \"in " + runid + "\" " + runid + " /title=" + runid + "\n";
    want.push_back({++line, folder, runid, "\"in " + runid + "\" " + runid + " /title=" + runid, params});
  }
  CaseFile file;
  std::vector<std::string> got_errors;
  parse_case_text(text, base, file, got_errors);
  EXPECT_EQ(got_errors, errors);
  ASSERT_EQ(file.cases.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    const Case& c = file.cases[i];
    ASSERT_EQ(c.line, want[i].line) << i;
    EXPECT_EQ(file.folders[c.folder].shown, want[i].folder) << i;
    EXPECT_EQ(c.runid, want[i].runid) << i;
    EXPECT_EQ(words_of(file, c), want[i].words) << i;
    EXPECT_EQ(c.params, want[i].params) << i;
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
    for (const Case& c : file.cases) params.push_back(c.params);
    for (const ValueLine& v : file.values)
      values.push_back(v.name + " " + v.file + " " + v.text + " " + (v.last ? "1" : "0"));
    EXPECT_EQ(params, row.params) << row.text;
    EXPECT_EQ(values, row.values) << row.text;
  }
}

// A korva line that names an old runid starts from the case of that runid
// in its own folder, wherever that stands in the file; one that names none
// there, and the cases of a cycle, are refused at their lines.
TEST(CaseFile, StartCases) {
  const std::string base = harness::make_scratch_dir();
  harness::make_dir(join(base, "a"));
  const struct {
    const char* text;
    std::vector<std::string> starts;  // each case's start runid, "" for none
    std::vector<std::string> errors;
  } table[] = {
      {"korva c1\nkorva c2 c1 c2\nkorva c3 C2 c3 /batch\n", {"", "c1", "c2"}, {}},
      // Later in the file; old and new runids equal (korva copies nothing);
      // a third word korva takes for a flag; an option before the runids.
      {"korva c2 c1 c2\nkorva c1\nkorva x r1 R1\nkorva y r2 test\nkorva z /batch r3 r4\nkorva w getridof q\n",
       {"c1", "", "", "", "", ""}, {}},
      {"korva c1\ncd a\nkorva c2 c1 c2\nkorva c3 c9 c3\n", {"", "", ""},
       {"line 3: its start case c1 is not a case of folder a in the file",
        "line 4: its start case c9 is not a case of folder a in the file"}},
      {"korva c0\nkorva c1 c3 c1\nkorva c2 c1 c2\nkorva c3 c2 c3\nkorva c4 c3 c4\n", {"", "", "", "", "c3"},
       {"line 2: its start cases make a cycle: c1 from c3 from c2 from c1",
        "line 3: its start cases make a cycle: c2 from c1 from c3 from c2",
        "line 4: its start cases make a cycle: c3 from c2 from c1 from c3"}},
  };
  for (const auto& row : table) {
    CaseFile file;
    std::vector<std::string> errors;
    parse_case_text(row.text, base, file, errors);
    EXPECT_EQ(errors, row.errors) << row.text;
    std::vector<std::string> starts;
    for (const Case& c : file.cases) starts.push_back(c.start == kNoStart ? "" : file.cases[c.start].runid);
    EXPECT_EQ(starts, row.starts) << row.text;
  }
}

}  // namespace
}  // namespace sweep
