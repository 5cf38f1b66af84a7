#include "sweep/value_lines.h"

#include <gtest/gtest.h>

#include "tests/harness/harness.h"

namespace sweep {
namespace {

TEST(ValueLines, TheNumberAfterTheText) {
  const struct {
    const char* line;
    const char* text;
    const char* number;
  } cases[] = {
      {"Duty: 1.25E+06 kW", "Duty:", "1.25E+06"},
      {"Duty:\t \t-3", "Duty:", "-3"},
      {"Duty: +0012.50D-03", "Duty:", "12.50E-03"},  // Fortran's exponent, for a spreadsheet
      {"x=.5;", "x=", "0.5"},
      {"x=5.e", "x=", "5"},  // no digits after the e: no exponent
      {"x=000", "x=", "0"},
      {"x= kW 5", "x=", ""},
      {"x=-", "x=", ""},
      {"nothing here", "x=", ""},
      {"a x=1 x=2", "x=", "1"},  // the first on the line
  };
  for (const auto& c : cases) EXPECT_EQ(number_after(c.line, c.text), c.number) << c.line;
}

TEST(ValueLines, WordsOfAValueLine) {
  ValueLine v;
  std::string err;
  ASSERT_TRUE(parse_value_words({"duty", "rep", "Heat duty", "/LAST"}, v, &err)) << err;
  EXPECT_EQ(v.name, "duty");
  EXPECT_EQ(v.file, "rep");
  EXPECT_EQ(v.text, "Heat duty");
  EXPECT_TRUE(v.last);
  const struct {
    std::vector<std::string> words;
    const char* err;
  } refused[] = {
      {{"duty", "rep"}, "value needs NAME FILE TEXT, and /last after them for the last line that holds TEXT"},
      {{"duty", "rep", "x", "/first"}, "value needs NAME FILE TEXT, and /last after them for the last line that holds TEXT"},
      {{"du ty", "rep", "x"}, "value du ty: the name holds letters, digits and _"},
      {{"duty", "../x", "x"}, "value duty: ../x is no ending of a run's file (rep, sta, log...)"},
      {{"duty", "rep", ""}, "value duty: the text to look for is empty"},
  };
  for (const auto& r : refused) {
    EXPECT_FALSE(parse_value_words(r.words, v, &err)) << r.words[0];
    EXPECT_EQ(err, r.err);
  }
}

// Several values of one file in one pass, the first and the last of a
// text, a report far larger than the pieces it is read in, and a run whose
// file is missing.
TEST(ValueLines, ReadsTheRunsFiles) {
  const std::string dir = harness::make_scratch_dir();
  std::string report = "T 1\r\n";
  for (int i = 0; i < 200000; ++i) report += "filler line " + std::to_string(i) + " Duty= no number\n";
  report += "Duty= 7.5\nT 2\n" + std::string(3 << 20, 'x') + " T 3";
  harness::write_file(harness::join(dir, "r1.rep"), report);
  harness::write_file(harness::join(dir, "r1.log"), "Iterations: 12\n");
  const std::vector<ValueLine> lines{{1, "t", "rep", "T", false},        {2, "t_end", "rep", "T", true},
                                     {3, "duty", "rep", "Duty=", false}, {4, "iter", "log", "Iterations:", false},
                                     {5, "none", "rep", "absent", false}, {6, "gone", "sta", "F", false}};
  EXPECT_EQ(read_values(dir, "r1", lines), (std::vector<std::string>{"1", "3", "", "12", "", ""}));
  // The first line that holds the text decides, number or not.
  harness::write_file(harness::join(dir, "r2.rep"), "Duty= n/a\nDuty= 4\n");
  EXPECT_EQ(read_values(dir, "r2", {lines[2]}), std::vector<std::string>{""});
}

}  // namespace
}  // namespace sweep
