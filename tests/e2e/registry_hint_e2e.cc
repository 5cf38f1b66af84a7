// When the product's registry entry is missing, korva says which registry
// file it read: the posix registry is a file that KORVA_REGISTRY may name,
// and a wrong name is the usual cause. Windows reads the system's registry
// and adds nothing.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/harness/site.h"

namespace {

using harness::join;

const char kDefaultRegistry[] = "/etc/korva/registry.reg";

// The site's installation stays, but the registry does not name it.
struct RegistryHint : SiteTest {
  void SetUp() override {
    SiteTest::SetUp();
    harness::clear_registry();
    put("case.inp", "");
  }
};

TEST_F(RegistryHint, NamesTheFileRead) {
  const std::string dir = join(site.root, "reg");
  harness::make_dir(dir);
  const std::string base_only = join(dir, "base-only.reg");
  harness::write_file(base_only, "REGEDIT4\n\n" + harness::registry_section(harness::kBaseKey) + "\"kortop\"=\"" +
                                     harness::registry_escape(dir) + "\"\n");
  const struct {
    const char* what;
    std::optional<std::string> named;  // KORVA_REGISTRY, unset when none
    std::string read;                  // the file korva reads
  } kCases[] = {
      {"a missing file", join(dir, "none.reg"), join(dir, "none.reg")},
      {"a file with the base system's top only", base_only, base_only},
      {"a name with blanks and UTF-8", join(dir, "my registry \xc3\xa9t\xc3\xa9.reg"),
       join(dir, "my registry \xc3\xa9t\xc3\xa9.reg")},
      {"KORVA_REGISTRY unset", std::nullopt, kDefaultRegistry},
  };
  // Each message is kept as it was, with the file named after it.
  const struct {
    std::string arg;
    std::string message;
  } kRuns[] = {
      {"case", "Registry entry for KORTOP not found\n"},          // a plain run
      {"/?", "Fatal: Registry entry for kortop not found.\n"},  // the help, looked for below the tops
  };
  for (const auto& c : kCases) {
    if (!c.named && harness::exists(kDefaultRegistry)) continue;  // this machine has a registry of its own
    for (const auto& run_of : kRuns) {
      const harness::ProcessResult r = korva({run_of.arg}, {{"KORVA_REGISTRY", c.named}});
      EXPECT_EQ(r.status, harness::kFatalStatus) << c.what << ", " << run_of.arg;
      EXPECT_EQ(r.err, harness::text_mode(run_of.message) + harness::registry_file_line(c.read))
          << c.what << ", " << run_of.arg;
      EXPECT_EQ(r.out, run_of.arg == "case" ? harness::text_mode("Runid is case\n") : "") << c.what;
    }
  }
}

}  // namespace
