// The argument texts of the programs korva starts, and the run-file names
// below a network working directory.
#include "xeq/child_args.h"

#include <gtest/gtest.h>

#include "xeq/report_join.h"
#include "xeq/run_files.h"

namespace {

TEST(ChildArgs, QuotedOnlyWhereTheChildNeedsIt) {
  const struct {
    std::string text, argument, always;
  } cases[] = {
      // The one quoting rule of korva where it suffices.
      {"run1", "run1", "\"run1\""},
      {"my run", "\"my run\"", "\"my run\""},
      {"C:\\Program Files\\k\\xeq\\ksmain.exe", "\"C:\\Program Files\\k\\xeq\\ksmain.exe\"",
       "\"C:\\Program Files\\k\\xeq\\ksmain.exe\""},
      {"a\\b", "a\\b", "\"a\\b\""},
      {"&;$(x)|^", "&;$(x)|^", "\"&;$(x)|^\""},
      // Texts that the plain rule would let the child split or change.
      {"", "\"\"", "\"\""},
      {"a\"b", "\"a\\\"b\"", "\"a\\\"b\""},
      {"a\\\"b c", "\"a\\\\\\\"b c\"", "\"a\\\\\\\"b c\""},
      {"tab\there", "\"tab\there\"", "\"tab\there\""},
      {"dir with\\", "\"dir with\\\\\"", "\"dir with\\\\\""},
      {"trail\\", "trail\\", "\"trail\\\\\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quote_argument(c.text), c.argument) << c.text;
    EXPECT_EQ(quote_always(c.text), c.always) << c.text;
  }
  EXPECT_EQ(quote_program("C:\\k\\ksmain.exe"), "C:\\k\\ksmain.exe");
  EXPECT_EQ(quote_program("/opt/my top/xeq/ksmain.exe"), "\"/opt/my top/xeq/ksmain.exe\"");
  EXPECT_EQ(quote_program("/opt/tab\ttop/ksmain.exe"), "\"/opt/tab\ttop/ksmain.exe\"");
}

TEST(RunFiles, NetworkNamesOnWindowsOnly) {
  const struct {
    std::string directory, report;
  } cases[] = {
#ifdef _WIN32
      {"\\\\server\\share\\runs", "\\\\server\\share\\runs\\r1.rep"},
      {"\\\\server\\share\\", "\\\\server\\share\\r1.rep"},
      {"D:\\runs\\\\deep", "D:\\runs\\\\deep\\r1.rep"},
      {"D:\\", "r1.rep"},
      {"D:\\runs", "r1.rep"},
#else
      {"/srv/runs", "r1.rep"},
      {"/srv/odd\\\\name", "r1.rep"},  // backslashes are plain name characters here
#endif
  };
  for (const auto& c : cases) {
    const ReportNames names = report_names("r1", c.directory);
    EXPECT_EQ(names.report, c.report) << c.directory;
    EXPECT_EQ(names.part1, c.report.substr(0, c.report.size() - 3) + "rp1");
    EXPECT_EQ(names.part2, c.report.substr(0, c.report.size() - 3) + "rp2");
  }
  EXPECT_EQ(network_name("\\\\s\\share\\", "r1"), "\\\\s\\share\\r1");
  EXPECT_EQ(network_name("\\\\s\\share", "r1"), "\\\\s\\share\\r1");
}

}  // namespace
