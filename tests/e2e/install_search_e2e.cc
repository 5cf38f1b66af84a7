// Finding the installation through KSIM_TOPS and the registry, seen through
// the help display of "korva /?".
#include <gtest/gtest.h>

#include <string>

#include "tests/harness/site.h"

namespace {

using harness::join;

// No passing run shows this text: the one top that holds it belongs to a case that must end
// fatally.
const std::string kHelp = "the help of this top\n";

struct InstallSearchRun : SiteTest {
  // A top holding only a help file with its own text.
  std::string help_top(const std::string& suffix, const std::string& text) {
    const std::string top = harness::make_scratch_dir(suffix);
    harness::make_dir(join(top, "xeq"));
    harness::write_file(join(join(top, "xeq"), "korva.help"), text);
    return top;
  }
};

TEST_F(InstallSearchRun, NoProductTopIsFatal) {
  // This top does hold a help file, so "base top only" fails for want of a product top, not for
  // want of the file.
  const std::string elsewhere = help_top("-elsewhere", kHelp);
  // The registry initializers give the product top first and the base top third; {} leaves all of
  // it unset.
  const struct {
    const char* what;
    harness::Registry registry;
    harness::EnvChanges env;
  } kCases[] = {
      {"nothing", {}, {}},
      {"base top only", {{}, {}, elsewhere}, {}},
      {"KSIM_TOPS without the file", {}, {{"KSIM_TOPS", site.run}}},
      {"separators only", {}, {{"KSIM_TOPS", " ;\t"}}},
  };
  for (const auto& c : kCases) {
    harness::set_registry(c.registry);
    const harness::ProcessResult r = harness::run_korva({"/?"}, site.run, c.env);
    EXPECT_EQ(r.status, harness::kFatalStatus) << c.what;
    EXPECT_EQ(r.err, harness::text_mode("Fatal: Registry entry for kortop not found.\n") + harness::registry_file_line())
        << c.what;
    EXPECT_EQ(r.out, "") << c.what;
  }
  // One check after the loop covers all four runs, since anything a fatal run left behind would
  // still be there.
  EXPECT_TRUE(harness::list_dir(site.run).empty());
}

// Each top's help has its own text, so the text shown tells which top won the search.
TEST_F(InstallSearchRun, WhereTheHelpIsFound) {
  const std::string first = help_top("-first", "first\n");
  const std::string second = help_top("-second", "second\n");
  const std::string product = help_top("-product", "product\n");
  // An existing top without xeq/korva.help: the search must pass over it and go on to the next
  // candidate.
  const std::string empty_top = harness::make_scratch_dir("-empty");
  const std::string base = help_top("-base", "base\n");
  const std::string spaced = help_top("-my top", "spaced\n");
  const struct {
    const char* what;
    harness::Registry registry;
    harness::EnvChanges env;
    // What standard error must hold, before text_mode; the help itself is printed there, not on
    // standard output.
    std::string shown;
  } kCases[] = {
      {"KSIM_TOPS, no registry", {}, {{"KSIM_TOPS", empty_top + ";" + second}}, "second\n"},
      {"KSIM_TOPS left to right", {product, {}, base}, {{"KSIM_TOPS", first + "\t" + second}}, "first\n"},
      {"product after KSIM_TOPS", {product, {}, base}, {{"KSIM_TOPS", empty_top}}, "product\n"},
      {"base last", {empty_top, {}, base}, {{"KSIM_TOPS", empty_top}}, "base\n"},
      {"a product top with a blank", {spaced, {}, base}, {}, "spaced\n"},
      {"nowhere", {empty_top, {}, empty_top}, {}, "Error opening help file\n"},
  };
  for (const auto& c : kCases) {
    harness::set_registry(c.registry);
    const harness::ProcessResult r = harness::run_korva({"/?"}, site.run, c.env);
    // Holds for "nowhere" too: with a product top registered, a help file found in no top gives a
    // message but not the fatal status.
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(r.err, harness::text_mode(c.shown)) << c.what;
  }
}

}  // namespace
