/*
 * Checks parsing and filling together on whole texts, then the exact messages of refused
 * templates, then the places stored with the placeholders. The first two tests run over tables, so
 * a new case is one more row.
 */
#include "sweep/template.h"

#include <gtest/gtest.h>

namespace sweep {
namespace {

// Each template filled with T="a b" Q="\"q\"" E="", byte for byte otherwise.
TEST(Template, FillsPlaceholdersAndKeepsEverythingElse) {
  const std::map<std::string, std::string> values{{"T", "a b"}, {"Q", "\"q\""}, {"E", ""}, {"long_name2", "7"}};
  const struct {
    // std::string and not a C string, because one row holds a NUL byte; its lengths, 16 and 5, are
    // given so that the bytes from the NUL on are kept.
    std::string text;
    std::string filled;
  } cases[] = {
      {"", ""},
      {"no placeholder\n", "no placeholder\n"},
      {"T={T}", "T=a b"},                               // at the very end
      {"{T}{Q}", "a b\"q\""},                           // side by side
      {"x={E};\r\ny={T}\r\n", "x=;\r\ny=a b\r\n"},      // CR LF kept, an empty value
      {"{{T}} {{{T}}} }}{{", "{T} {a b} }{"},           // doubled braces are braces
      {std::string("{long_name2}\xC3\xA4\x00z", 16), std::string("7\xC3\xA4\x00z", 5)},
      {"last line {T}\n\n", "last line a b\n\n"},
  };
  for (const auto& c : cases) {
    Template parsed;
    std::string err;
    ASSERT_TRUE(parse_template(c.text, parsed, &err)) << c.text << ": " << err;
    EXPECT_EQ(fill_template(parsed, values), c.filled) << c.text;
  }
}

TEST(Template, RefusalsSayWhere) {
  // Lines count by "\n" alone, so the "\r" before it does not shift the line number. In "{T}}" the
  // placeholder closes first, which leaves the brace at column 4 as the stray one.
  const struct {
    const char* text;
    const char* err;
  } cases[] = {
      {"a {T", "line 1, column 3: a { that no } closes on its line (write {{ for a brace)"},
      {"ok\nb {T\n}", "line 2, column 3: a { that no } closes on its line (write {{ for a brace)"},
      {"x\r\n\r\n  }", "line 3, column 3: a } that no { opens (write }} for a brace)"},
      {"{T}}", "line 1, column 4: a } that no { opens (write }} for a brace)"},
      {"{1x}", "line 1, column 1: {1x} is no parameter name (letters, digits and _; write {{ for a brace)"},
      {"{a b}", "line 1, column 1: {a b} is no parameter name (letters, digits and _; write {{ for a brace)"},
      {"{}", "line 1, column 1: {} is no parameter name (letters, digits and _; write {{ for a brace)"},
  };
  for (const auto& c : cases) {
    Template parsed;
    std::string err;
    EXPECT_FALSE(parse_template(c.text, parsed, &err)) << c.text;
    EXPECT_EQ(err, c.err) << c.text;
  }
}

TEST(Template, PlaceholdersKnowTheirPlace) {
  Template parsed;
  std::string err;
  // A doubled brace still counts as two columns: after two spaces, "{{" and a space, T's brace
  // stands at column 6.
  ASSERT_TRUE(parse_template("a\n  {{ {T}\n{P}", parsed, &err));
  std::vector<std::string> where;
  // The piece after {P} has no name and is skipped.
  for (const TemplatePiece& p : parsed.pieces)
    if (!p.name.empty()) where.push_back(p.name + "@" + std::to_string(p.line) + ":" + std::to_string(p.column));
  EXPECT_EQ(where, (std::vector<std::string>{"T@2:6", "P@3:1"}));
}

}  // namespace
}  // namespace sweep
