/*
 * Checks the parsing of lists, ranges and tables and the numbering of combinations, mostly through
 * tables of an input and its exact result. Accepted inputs are compared by names and values as
 * text, so the number of decimals counts; refused ones by their full message, so rewording a
 * message means changing it here too.
 */
#include "sweep/study/parameters.h"

#include <gtest/gtest.h>

namespace sweep {
namespace {

// The first field of each row, which is the whole row for a list; at() throws should a row be
// empty.
std::vector<std::string> values_of(const ParameterSource& s) {
  std::vector<std::string> values;
  for (const auto& row : s.rows) values.push_back(row.at(0));
  return values;
}

TEST(Parameters, ListsAndRangesAsAUserWritesThem) {
  using V = std::vector<std::string>;
  // The values show the common scale at work: 0:1:0.25 writes its ends as 0.00 and 1.00. In
  // 1:0:-0.4 the next value would be -0.2, past TO, so the end itself is missing.
  const struct {
    const char* word;
    V values;
  } cases[] = {
      {"T=300:400:25", {"300", "325", "350", "375", "400"}},
      {"T=0.1:0.3:0.1", {"0.1", "0.2", "0.3"}},
      {"T=0:1:0.25", {"0.00", "0.25", "0.50", "0.75", "1.00"}},
      {"T=1:0:-0.4", {"1.0", "0.6", "0.2"}},
      {"T=-0.3:0.3:0.3", {"-0.3", "0.0", "0.3"}},
      {"T=0.7:1.0:0.1", {"0.7", "0.8", "0.9", "1.0"}},  // floats would stop at 0.9
      {"T=+5:5:1", {"5"}},
      {"T=1:2.05:.5", {"1.00", "1.50", "2.00"}},
      {"P=1,2,5", {"1", "2", "5"}},
      {"P=a b,,\"q\"", {"a b", "", "\"q\""}},
      {"P=", {""}},
      {"P=10:30", {"10:30"}},       // two colons make a range, one does not
      {"P=1:2:3,4", {"1:2:3", "4"}},  // nor do they in a list
  };
  for (const auto& c : cases) {
    ParameterSource s;
    std::string err;
    ASSERT_TRUE(parse_list_word(c.word, s, &err)) << c.word << ": " << err;
    // Compares only the first character of the word, so every case here needs a name of one
    // letter.
    EXPECT_EQ(s.names, std::vector<std::string>{std::string(c.word).substr(0, 1)}) << c.word;
    EXPECT_EQ(values_of(s), c.values) << c.word;
  }
}

TEST(Parameters, RefusedLists) {
  // The two long steps reach different limits. Sixteen decimals and the one whole digit of 1 make
  // 17 digits, which fit, so the count of values refuses the range. Eleven whole digits and seven
  // decimals make 18, refused before any stepping.
  const struct {
    const char* word;
    const char* err;
  } cases[] = {
      {"T=1:2:0", "T=1:2:0: the step is 0"},
      {"T=2:1:1", "T=2:1:1: the step 1 does not lead from 2 to 1"},
      {"T=1:x:1", "T=1:x:1: x is no decimal number (digits, a point and a sign; at most 17 digits)"},
      {"T=1e3:2e3:1", "T=1e3:2e3:1: 1e3 is no decimal number (digits, a point and a sign; at most 17 digits)"},
      {"T=0:1:0.0000000000000001", "T=0:1:0.0000000000000001: more than 1000000 values"},
      {"T=0:99999999999:0.0000001", "T=0:99999999999:0.0000001: the numbers of 0:99999999999:0.0000001 have too many digits"},
      {"1T=1", "1T=1: a list is NAME=v1,v2,... or NAME=FROM:TO:STEP, NAME of letters, digits and _"},
  };
  for (const auto& c : cases) {
    ParameterSource s;
    std::string err;
    EXPECT_FALSE(parse_list_word(c.word, s, &err)) << c.word;
    EXPECT_EQ(err, c.err) << c.word;
  }
  EXPECT_TRUE(is_list_word("T=1"));
  // The text before = holds a slash, so it is no parameter name and the word is left to be a file.
  EXPECT_FALSE(is_list_word("dir/x=1.csv"));
  EXPECT_FALSE(is_list_word("table.csv"));
}

TEST(Parameters, Tables) {
  using Rows = std::vector<std::vector<std::string>>;
  // The second table joins a byte order mark, CRLF line ends, a quoted comma, doubled quotes, an
  // empty line and a row of two empty fields. The third ends inside its last line, and the fourth
  // shows that quotes are plain text between tabs.
  const struct {
    std::string text;
    bool tabs;
    std::vector<std::string> names;
    Rows rows;
  } cases[] = {
      {"T,P\n1,2\n3,4\n", false, {"T", "P"}, {{"1", "2"}, {"3", "4"}}},
      {"\xEF\xBB\xBFT,P\r\n\"a,b\",\"say \"\"hi\"\"\"\r\n\r\n,\r\n", false, {"T", "P"}, {{"a,b", "say \"hi\""}, {"", ""}}},
      {"T,P\n\"two\nlines\",x", false, {"T", "P"}, {{"two\nlines", "x"}}},
      {"T\tP\n\"q\"\ta,b\n", true, {"T", "P"}, {{"\"q\"", "a,b"}}},
  };
  for (const auto& c : cases) {
    ParameterSource s;
    std::string err;
    ASSERT_TRUE(parse_table(c.text, c.tabs, s, &err)) << c.text << ": " << err;
    EXPECT_EQ(s.names, c.names) << c.text;
    EXPECT_EQ(s.rows, c.rows) << c.text;
  }
  const struct {
    const char* text;
    const char* err;
  } refused[] = {
      {"T,P\n1,2\n3\n", "line 3, column 1: 1 field where the header has 2"},
      {"T,P\n\"a\nb\",2\n1,2,3\n", "line 4, column 1: 3 fields where the header has 2"},
      {"T,P\n1,a\"b\n", "line 2, column 4: a quote inside a field that does not begin with one"},
      {"T,P\n1,\"a\"b\n", "line 2, column 6: text after the closing quote of a field"},
      {"T,P\n1,2\n\"open,3\n", "line 3, column 1: a quote that no quote closes"},
      {"T,T\n1,2\n", "line 1, column 1: the header line names T twice"},
      {"T,a b\n1,2\n", "line 1, column 1: the header line holds \"a b\", which is no parameter name"},
      {"T,P\n", "no row of values after the header line"},
      {"", "no header line of names"},
  };
  for (const auto& r : refused) {
    ParameterSource s;
    std::string err;
    EXPECT_FALSE(parse_table(r.text, false, s, &err)) << r.text;
    EXPECT_EQ(err, r.err) << r.text;
  }
  EXPECT_TRUE(is_tab_separated_name("values.TSV"));
  EXPECT_FALSE(is_tab_separated_name("values.csv"));
}

// The last source varies fastest: T=1,2 P=a,b,c gives 1a 1b 1c 2a 2b 2c.
TEST(Parameters, EveryCombination) {
  // Only the rows are filled, as counting and numbering do not look at names.
  std::vector<ParameterSource> sources(2);
  sources[0].rows = {{"1"}, {"2"}};
  sources[1].rows = {{"a"}, {"b"}, {"c"}};
  ASSERT_EQ(combination_count(sources, 100), 6u);
  std::vector<std::string> order;
  for (std::size_t k = 0; k < 6; ++k) {
    const std::vector<std::size_t> rows = combination(sources, k);
    order.push_back(sources[0].rows[rows[0]][0] + sources[1].rows[rows[1]][0]);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"1a", "1b", "1c", "2a", "2b", "2c"}));
  // One below the true count of 6, so this is the closest limit that has to give 0.
  EXPECT_EQ(combination_count(sources, 5), 0u);
  EXPECT_EQ(combination_count_text(sources), "6");
  // What a grid refuses is told whole, past what any integer holds.
  std::vector<ParameterSource> many(5);
  // The rows stay empty, since only their number matters: 100000 four times is 10^20, already more
  // than 64 bits hold, and 123457 times that ends in 20 zeros.
  for (ParameterSource& s : many) s.rows.resize(100000);
  many[4].rows.resize(123457);
  EXPECT_EQ(combination_count_text(many), "12345700000000000000000000");
}

}  // namespace
}  // namespace sweep
