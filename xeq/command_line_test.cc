#include "xeq/command_line.h"

#include <gtest/gtest.h>

#include <string>

// The input's split into stem and extension and the runid derived from the
// stem. The separators are the same three on every platform.
TEST(SplitInput, StemExtensionAndDerivedRunid) {
  struct Case {
    const char* input;
    const char* stem;
    const char* ext;
    const char* runid;
  };
  const Case cases[] = {
      {"c:\\runs\\case1.bkp", "c:\\runs\\case1", ".bkp", "case1"},
      {"c:\\my.dir\\case1", "c:\\my.dir\\case1", ".inp", "case1"},
      {"/home/u/my.dir/case1", "/home/u/my.dir/case1", ".inp", "case1"},
      {"/home/u/runs/case1.inp", "/home/u/runs/case1", ".inp", "case1"},
      {"case1.", "case1", ".", "case1"},
      {"case.1.inp", "case.1", ".inp", "case.1"},
      {"case1", "case1", ".inp", "case1"},
      {".inp", "", ".inp", ""},
      {"runs/.inp", "runs/", ".inp", ""},
      {"c:case2.dat", "c:case2", ".dat", "case2"},
      {"a.b/c\\d:e", "a.b/c\\d:e", ".inp", "e"},
      {"my case.inp", "my case", ".inp", "my case"},
      {"", "", ".inp", ""},
  };
  for (const Case& c : cases) {
    RunNames names;
    split_input(c.input, names);
    EXPECT_EQ(names.input_stem, c.stem) << c.input;
    EXPECT_EQ(names.input_ext, c.ext) << c.input;
    derive_runid(names);
    EXPECT_EQ(names.runid, c.runid) << c.input;
    EXPECT_EQ(names.old_runid, "") << c.input;
  }
}

TEST(DeriveRunid, KeepsAGivenRunid) {
  RunNames names;
  split_input("dir/case1.inp", names);
  names.runid = "run7";
  derive_runid(names);
  EXPECT_EQ(names.runid, "run7");
}

// Every option of the table is known by its whole name in any letter case: a
// value option takes the text after "=", a flag stands alone.
TEST(ParseCommandLine, EveryOptionByItsName) {
  for (int id = 0; id < OPTION_COUNT; ++id) {
    CommandLine command;
    std::string typed = command.options[id].name;
    for (char& c : typed) c = char(c >= 'a' && c <= 'z' && id % 2 == 0 ? c - 'a' + 'A' : c);
    if (command.options[id].takes_value) typed += "=v";
    const char* argv[] = {"korva", "in", typed.c_str()};
    ASSERT_TRUE(parse_command_line(3, argv, command)) << typed;
    EXPECT_EQ(command.options[id].set, 1) << typed;
    EXPECT_EQ(command.options[id].value.value_or("none"), command.options[id].takes_value ? "v" : "none") << typed;
    for (int other = 0; other < OPTION_COUNT; ++other) {
      if (other == id) continue;
      EXPECT_EQ(command.options[other].set, 0) << typed << " set " << command.options[other].name;
    }
  }
}
