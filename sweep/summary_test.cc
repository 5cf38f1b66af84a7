#include "sweep/summary.h"

#include <gtest/gtest.h>

namespace sweep {
namespace {

// A column per character a terminal shows: lead bytes count, the bytes
// that go on with them do not, and a broken sequence shows a character
// for each piece.
TEST(Summary, ShownWidth) {
  const struct {
    const char* text;
    std::size_t utf8;
    std::size_t bytes;
  } cases[] = {
      {"", 0, 0},
      {"cases", 5, 5},
      {"K\xc3\xa4se & Brot/\xc3\xbc", 13, 15},      // Käse & Brot/ü
      {"\xe2\x82\xac" "5", 2, 4},                     // €5
      {"\xf0\x9f\x98\x80!", 2, 5},                    // an emoji, four bytes
      {"\xc3" "a", 2, 2},                             // a lead byte cut short
      {"\x80\x80x", 3, 3},                            // continuations with no lead
      {"K\xe4se", 4, 4},                              // Latin-1: a lead byte, then ASCII
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shown_width(c.text, true), c.utf8) << c.text;
    EXPECT_EQ(shown_width(c.text, false), c.bytes) << c.text;
  }
}

}  // namespace
}  // namespace sweep
