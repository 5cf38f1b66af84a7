// ksweep list: a case file made of the inputs found, that runs them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/harness/site.h"
#include "tests/harness/sweep_study.h"

namespace {

using harness::join;

using Sweep = sweep_study::SweepSite;

TEST_F(Sweep, ListMakesACaseFile) {
  const std::string s = std::string(1, platform::kNativeSeparator);
  inputs(join("studies", "cooler"), {{"c17", {}}, {"c18", {}}});
  inputs(join("studies", "heat x"), {{"h1", {}}});
  harness::write_file(join(in_run(join("studies", "heat x")), "notes.txt"), "");
  // c17 matched again, under another spelling, is listed once.
  const harness::ProcessResult r = ksweep(
      {"list", "studies/*/*.inp", "studies/heat x/n*", "./studies/cooler/c1?.inp", "/batch", "/ucost=a b"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, harness::text_mode("cd studies" + s + "cooler\n"
                                      "korva c17 /batch \"/ucost=a b\"\n"
                                      "korva c18 /batch \"/ucost=a b\"\n"
                                      "cd \".." + s + "heat x\"\n"
                                      "korva h1 /batch \"/ucost=a b\"\n"
                                      "korva notes.txt /batch \"/ucost=a b\"\n"));
  put("study.txt", r.out);
  EXPECT_NE(ksweep({"status", "study.txt"}).out.find("4 cases: 4 not run"), std::string::npos);
  EXPECT_EQ(ksweep({"list", "nothing/*.inp"}).status, 1);
  // With /out, a pattern that matches nothing leaves no case file.
  EXPECT_EQ(ksweep({"list", "studies/*/*.inp", "nothing/*.inp", "/out=listed.txt"}).status, 1);
  EXPECT_FALSE(has("listed.txt"));
}

// list names each input so that korva finds that very file: korva adds
// ".inp" to a name without an extension, which on posix is not ".INP".
TEST_F(Sweep, ListedInputsOfEveryLetterCaseRun) {
  harness::make_dir(in_run("c"));
  harness::write_input(join(in_run("c"), "v.inp"), {"stamp v.ran", harness::kFinished});
  harness::write_input(join(in_run("c"), "w.INP"), {"stamp w.ran", harness::kFinished});
  const harness::ProcessResult list = ksweep({"list", join("c", "*")});
  ASSERT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out,
            harness::text_mode(std::string("cd c\nkorva v\nkorva ") + (platform::kNamesIgnoreCase ? "w" : "w.INP") + "\n"));
  put("study.txt", list.out);
  const harness::ProcessResult run = ksweep({"run", "study.txt"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(harness::exists(join(in_run("c"), "v.ran")));
  EXPECT_TRUE(harness::exists(join(in_run("c"), "w.ran")));
}

}  // namespace
