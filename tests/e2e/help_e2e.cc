// The paged help display of "korva /?": the installation's help file on the
// standard error stream, 21 reads a page.
#include <gtest/gtest.h>

#include <string>

#include "tests/harness/site.h"

namespace {

using harness::join;

const std::string kPrompt = "Press Enter to continue\n";

// "line <from>\n" to "line <to>\n".
std::string lines(int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += "line " + std::to_string(i) + "\n";
  return text;
}

struct Help : SiteTest {
  void SetUp() override {
    SiteTest::SetUp();
    reinstall({.engine = false, .agent = false, .help = false, .script = false});
  }
  std::string help_file() const { return join(join(site.top, "xeq"), "korva.help"); }
  harness::ProcessResult show(const std::string& help, const std::string& stdin_text = "") {
    harness::write_file(help_file(), help);
    return korva({"/?"}, {}, stdin_text);
  }
};

// Each prompt is on the screen before the wait for its key: the key is given
// only once the prompt has been seen.
TEST_F(Help, EachPromptIsShownBeforeTheWait) {
  harness::write_file(help_file(), lines(1, 70));
  const harness::AnsweredRun r =
      harness::run_answering(harness::korva_exe(), {"/?"}, site.run, "Press Enter to continue", "\n", 10);
  EXPECT_FALSE(r.stalled) << "korva waited for the key before its prompt was shown";
  EXPECT_EQ(r.answered, 3);
  EXPECT_EQ(r.result.status, 0);
  EXPECT_EQ(r.result.err, harness::text_mode(lines(1, 21) + kPrompt + lines(22, 42) + kPrompt + lines(43, 63) +
                                             kPrompt + lines(64, 70)));
}

TEST_F(Help, Pages) {
  const std::string k600(600, 'x');
  const struct {
    const char* what;
    std::string help;
    std::string shown;
  } kCases[] = {
      {"50 lines", lines(1, 50), lines(1, 21) + kPrompt + lines(22, 42) + kPrompt + lines(43, 50)},
      // The read that meets the end is the 21st of its page.
      {"20 lines", lines(1, 20), lines(1, 20) + kPrompt},
      {"21 lines", lines(1, 21), lines(1, 21) + kPrompt},
      {"42 lines", lines(1, 42), lines(1, 21) + kPrompt + lines(22, 42) + kPrompt},
      {"20 lines, the last without a line end", lines(1, 19) + "line 20", lines(1, 19) + "line 20"},
      {"empty", "", ""},
      // 255, 255 and 90 characters with the line end: three reads.
      {"600-character line", lines(1, 19) + k600 + "\n",
       lines(1, 19) + k600.substr(0, 510) + kPrompt + k600.substr(510) + "\n"},
      {"255-character line", lines(1, 19) + std::string(255, 'y') + "\nlast\n",
       lines(1, 19) + std::string(255, 'y') + "\n" + kPrompt + "last\n"},
  };
  for (const auto& c : kCases) {
    const harness::ProcessResult r = show(c.help, std::string(4, '\n'));
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(r.err, harness::text_mode(c.shown)) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
  }
}

// Each prompt takes one character: the pages run on, whatever the input
// holds, and with the input at its end as well.
TEST_F(Help, StandardInput) {
  const std::string shown = harness::text_mode(lines(1, 21) + kPrompt + lines(22, 42) + kPrompt + lines(43, 63) +
                                               kPrompt + lines(64, 70));
  for (const std::string& input : {std::string(), std::string("x"), std::string("abc\n\n\n\n"), std::string("\n")}) {
    const harness::ProcessResult r = show(lines(1, 70), input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, shown) << '"' << input << '"';
  }
}

TEST_F(Help, InstalledHelpFile) {
  harness::make_installation(site.top, {.engine = false, .agent = false, .help = true, .script = false});
  const std::string help = harness::read_file(help_file());
  ASSERT_FALSE(help.empty());
  std::string shown;
  int count = 0;
  for (std::size_t at = 0; at < help.size();) {
    const std::size_t end = help.find('\n', at);
    ASSERT_NE(end, std::string::npos) << "the help file ends with a line end";
    ASSERT_LT(end - at, 80u) << "a help line is under 80 columns: " << help.substr(at, end - at);
    for (std::size_t i = at; i <= end; ++i)
      ASSERT_TRUE(help[i] == '\n' || (help[i] >= ' ' && help[i] <= '~')) << "plain ASCII at " << i;
    shown += help.substr(at, end + 1 - at);
    at = end + 1;
    if (++count == 21) {
      shown += kPrompt;
      count = 0;
    }
  }
  if (++count == 21) shown += kPrompt;  // the read that meets the end
  const harness::ProcessResult r = harness::run_korva({"/?"}, site.run, {}, "\n\n\n\n\n\n\n\n\n\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, harness::text_mode(shown));
  EXPECT_EQ(r.out, "");
}

TEST_F(Help, NoHelpFile) {
  const harness::ProcessResult r = harness::run_korva({"/?"}, site.run);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, harness::text_mode("Error opening help file\n"));
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(harness::list_dir(site.run).empty());
}

// A help file that opens but cannot be read (a directory, where the platform
// opens one) ends the display.
TEST_F(Help, UnreadableHelpFile) {
  harness::make_dir(help_file());
  const harness::ProcessResult r = harness::run_korva({"/?"}, site.run);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.err.empty() || r.err == harness::text_mode("Error opening help file\n")) << r.err;
}

}  // namespace
