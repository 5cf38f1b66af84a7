/*
 * Checks design parsing with tables of accepted and refused text. One line covering the four range
 * kinds is parsed first, and its ranges then feed input_number and unit_position, so the later
 * checks rest on that parse.
 */
#include "sweep/analysis/design.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sweep {
namespace {

TEST(StudyDesign, RangesAndPositions) {
  StudyDesign d;
  std::string err;
  ASSERT_TRUE(parse_design("morris n=10 seed=3 levels=4 T=-3.5:1e3 k=1:100/log n_trays=1:10/int fluid=a,b,c", d, &err))
      << err;
  EXPECT_EQ(d.name, "morris");
  ASSERT_EQ(d.ranges.size(), 4u);
  struct Row {
    std::size_t range;
    const char* value;
    double number, position;
  };
  // Row indices count ranges only, so T is 0 despite the settings before it. The value 4 in 1:10
  // lies at (4 - 1) / 9 = 1/3, and c is place 2 of 0 to 2, hence 1.
  const Row rows[] = {{0, "-3.5", -3.5, 0},  {0, "1000", 1000, 1}, {1, "10", 10, 0.5}, {1, "100", 100, 1},
                      {2, "4", 4, 1.0 / 3}, {3, "c", 2, 1},       {3, "b", 1, 0.5}};
  for (const Row& row : rows) {
    double x = 0;
    ASSERT_TRUE(input_number(&d.ranges[row.range], row.value, x)) << row.value;
    EXPECT_DOUBLE_EQ(x, row.number) << row.value;
    EXPECT_NEAR(unit_position(d.ranges[row.range], x), row.position, 1e-12) << row.value;
  }
  // Text that is no number leaves the number as it was: none, for a value.
  for (const char* text : {"d", "1.5x", "", "inf"}) {
    double x = -7;
    // "d" is tried against the fluid list, which lacks it; the other texts take the plain number
    // path.
    EXPECT_FALSE(input_number(text[0] == 'd' ? &d.ranges[3] : nullptr, text, x)) << text;
    EXPECT_EQ(x, -7) << text;
  }
  // These fail in turn for no name, a single item, reversed ends, a zero low end on a log scale,
  // an unknown suffix, an empty item and an empty parameter name.
  for (const char* bad : {"", "lhs T=1", "lhs T=2:1", "lhs T=0:1/log", "lhs T=1:2/cube", "lhs T=a,,b", "lhs =1:2"})
    EXPECT_FALSE(parse_design(bad, d, &err)) << bad;
}

TEST(StudyDesign, Marks) {
  struct Row {
    const char* design;
    const char* text;
    bool ok;
    Mark::Kind kind;
    long long group;
    int index;
  };
  const Row rows[] = {
      {"saltelli", "3:A", true, Mark::a, 3, 0},       {"saltelli", "12:B", true, Mark::b, 12, 0},
      {"saltelli", "7:AB2", true, Mark::ab, 7, 2},    {"morris", "4:0", true, Mark::point, 4, 0},
      {"morris", "4:6", true, Mark::point, 4, 6},     {"saltelli", "0:A", false, Mark::none, 0, 0},
      {"saltelli", "3:AB0", false, Mark::none, 0, 0}, {"saltelli", "3:C", false, Mark::none, 0, 0},
      {"morris", "4:A", false, Mark::none, 0, 0},     {"oat", "centre", false, Mark::none, 0, 0},
  };
  for (const Row& row : rows) {
    Mark m;
    EXPECT_EQ(parse_mark(row.design, row.text, m), row.ok) << row.text;
    // A refused mark may be partly filled: "3:AB0" has stored group 3 before its index fails.
    if (!row.ok) continue;
    EXPECT_EQ(m.kind, row.kind) << row.text;
    EXPECT_EQ(m.group, row.group) << row.text;
    EXPECT_EQ(m.index, row.index) << row.text;
  }
}

}  // namespace
}  // namespace sweep
