#include "sweep/input_digest.h"

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "sweep/case_file.h"
#include "tests/harness/harness.h"

namespace sweep {
namespace {

using harness::join;

// The input and the data files, named as korva names them from the words.
TEST(InputDigest, TheFilesKorvaReads) {
  // Only the ${GRID_DATA} row needs this. ${GRID_NOTHING} must be unset where the test runs, as
  // its row expects the word unchanged.
  harness::set_env("GRID_DATA", "prices");
  const std::string f = "/w";
  const std::string s(1, platform::kNativeSeparator);
  const struct {
    const char* words;
    std::vector<std::string> files;
  } cases[] = {
      {"cooler", {f + s + "cooler.inp"}},
      {"c.x c17 c18 /batch", {f + s + "c.x"}},
      {"sub/c /ucost=prices /PP1A p1.DAT /inhsol = s", {f + s + "sub/c.inp", f + s + "prices.dat", f + s + "s.dat", f + s + "p1.DAT"}},
      {"c /ucost=${GRID_DATA} /insert=lib", {f + s + "c.inp", f + s + "prices.dat"}},
      {"c /ucost=${GRID_NOTHING}", {f + s + "c.inp", f + s + "${GRID_NOTHING}.dat"}},
      {"c /ucost", {f + s + "c.inp"}},  // no value: korva refuses it
      {"c /ucostly a", {f + s + "c.inp", f + s + "a.dat"}},  // korva matches the first 6 characters
  };
  for (const auto& c : cases) EXPECT_EQ(files_read(f, split_words(c.words)), c.files) << c.words;
  harness::set_env("GRID_DATA", std::nullopt);
}

// A digest for each file: a change names the files that changed, a missing
// file counts as one, and a digest of an earlier version (one over all the
// files at once) still tells whether any changed.
TEST(InputDigest, NamesTheFilesThatChanged) {
  const std::string dir = harness::make_scratch_dir();
  harness::write_file(join(dir, "a.inp"), "T = 300\n");
  const std::vector<std::string> words{"a", "/ucost=p"};
  const std::string missing = input_digest(dir, words);
  EXPECT_EQ(missing.size(), 33u) << missing;
  harness::write_file(join(dir, "p.dat"), "");
  const std::string empty = input_digest(dir, words);
  EXPECT_EQ(changed_inputs(dir, words, missing), std::vector<std::string>{"p.dat"});
  harness::write_file(join(dir, "p.dat"), "1");
  const std::string one = input_digest(dir, words);
  EXPECT_EQ(changed_inputs(dir, words, empty), std::vector<std::string>{"p.dat"});
  EXPECT_EQ(changed_inputs(dir, words, one), std::vector<std::string>{});
  EXPECT_EQ(input_digest(dir, words), one);
  // Of an earlier version, over a.inp and p.dat as they are now.
  const std::string earlier = "99d6b429231455af";
  EXPECT_EQ(changed_inputs(dir, words, earlier), std::vector<std::string>{});
  harness::write_file(join(dir, "a.inp"), "T = 301\n");
  EXPECT_EQ(changed_inputs(dir, words, one), std::vector<std::string>{"a.inp"});
  EXPECT_EQ(changed_inputs(dir, words, earlier), (std::vector<std::string>{"a.inp", "p.dat"}));
  // For one file both versions' digests are the same.
  EXPECT_EQ(input_digest(dir, {"a"}), "04199789ddfdc1a8");
}

}  // namespace
}  // namespace sweep
