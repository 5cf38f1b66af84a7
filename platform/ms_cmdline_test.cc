#include "platform/ms_cmdline.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

TEST(MsCmdline, SplitsByTheMicrosoftRules) {
  const struct {
    std::string line;
    Args args;
  } cases[] = {
      // The measured examples, after a program name.
      {R"(p "a b c" d e)", {"p", "a b c", "d", "e"}},
      {R"(p "ab\"c" "\\" d)", {"p", "ab\"c", "\\", "d"}},
      {R"(p a\\\b d"e f"g h)", {"p", "a\\\\\\b", "de fg", "h"}},
      {R"(p a\\\"b c d)", {"p", "a\\\"b", "c", "d"}},
      {R"(p a\\\\"b c" d e)", {"p", "a\\\\b c", "d", "e"}},
      {R"(p a"b"" c d)", {"p", "ab\" c d"}},
      // The program name: quotes group and are dropped, backslashes stay.
      {R"("C:\Program Files\k.exe" x)", {"C:\\Program Files\\k.exe", "x"}},
      {R"(C:\dir\"a b"c d)", {"C:\\dir\\a bc", "d"}},
      {R"("a\" b)", {"a\\", "b"}},
      {R"("no end)", {"no end"}},
      {" x", {"", "x"}},
      {"", {""}},
      // Separators: blanks and tabs, any number; nothing else.
      {"p  a\t\tb \t", {"p", "a", "b"}},
      {"p a\nb a\rb a\vb", {"p", "a\nb", "a\rb", "a\vb"}},
      {"p ^a ^\"b c\"", {"p", "^a", "^b c"}},
      // Quoted parts.
      {R"(p "" x)", {"p", "", "x"}},
      {R"(p x "")", {"p", "x", ""}},
      {R"(p """")", {"p", "\""}},
      {R"(p "a""b" c)", {"p", "a\"b", "c"}},
      {R"(p """ a)", {"p", "\" a"}},
      {R"(p "a"" b)", {"p", "a\" b"}},
      {R"(p a""b)", {"p", "ab"}},
      {R"(p "open end)", {"p", "open end"}},
      {R"(p "open\)", {"p", "open\\"}},
      {R"(p x ")", {"p", "x", ""}},
      // Backslashes.
      {R"(p a\ b\\)", {"p", "a\\", "b\\\\"}},
      {R"(p \\server\share\ "\\server\share\\")", {"p", "\\\\server\\share\\", "\\\\server\\share\\"}},
      {R"(p \" \\" \\\\\")", {"p", "\"", "\\ \\\\\""}},
      {R"(p "a\\" b)", {"p", "a\\", "b"}},
      // The runtime reads the line as a C string.
      {std::string("p a\0b c", 7), {"p", "a"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::split_command_line(c.line), c.args) << "line: [" << c.line << "]";
    // Without the program name, the arguments after it split alike.
    if (c.line.rfind("p ", 0) == 0) {
      EXPECT_EQ(platform::split_arguments(c.line.substr(2)), Args(c.args.begin() + 1, c.args.end())) << c.line;
    }
  }
}

TEST(MsCmdline, JoinsWithSingleBlanksAndNoQuoting) {
  EXPECT_EQ(platform::join_command_line({}), "");
  EXPECT_EQ(platform::join_command_line({"p"}), "p");
  EXPECT_EQ(platform::join_command_line({"\"a b\"", "", "c d", "e\\\""}), "\"a b\"  c d e\\\"");
  // Plain words survive the trip; an empty one vanishes, a blank one splits.
  const Args words = {"ksmain.exe", "r1", "/uniqueappid", "x.y-z"};
  EXPECT_EQ(platform::split_command_line(platform::join_command_line(words)), words);
  EXPECT_EQ(platform::split_command_line(platform::join_command_line({"p", "", "b c"})), (Args{"p", "b", "c"}));
}

// Quoting is the inverse of the split: each text, quoted after a program
// name, splits back to itself.
TEST(MsCmdline, QuotedArgumentsSplitBackUnchanged) {
  const Args texts = {"plain", "", "two words", "a\"quote", "trailing\\", "\\\\server\\share\\",
                      "back\\\"slash", "\"", "tab\there", "x\\\\\"y", "  ", "line\nend", "\\\\", "\"\""};
  for (const std::string& text : texts) {
    EXPECT_EQ(platform::split_command_line("p " + platform::ms_quote(text)), (Args{"p", text})) << "[" << text << "]";
    EXPECT_EQ(platform::split_command_line("p " + platform::ms_quote_always(text)), (Args{"p", text}))
        << "[" << text << "]";
  }
  EXPECT_EQ(platform::ms_quote("plain"), "plain");
  EXPECT_EQ(platform::ms_quote_always("plain"), "\"plain\"");
  EXPECT_EQ(platform::ms_quote("a b\\"), "\"a b\\\\\"");
}

TEST(MsCmdline, NeverReadsPastTheLine) {
  // Every prefix of lines that end on a quote or backslash run: a
  // bounds-checked build would catch a read beyond the end.
  for (const std::string& line : {std::string(R"(p "a\\\"b"" c\)"), std::string(R"("x\\\\)")}) {
    for (std::size_t n = 0; n <= line.size(); ++n) {
      const std::string prefix = line.substr(0, n);
      for (const std::string& arg : platform::split_command_line(prefix)) EXPECT_LE(arg.size(), prefix.size());
    }
  }
}

}  // namespace
