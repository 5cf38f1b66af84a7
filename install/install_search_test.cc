#include "install/install_search.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/platform.h"
#include "tests/harness/harness.h"

namespace {

const std::string kSep(1, platform::kNativeSeparator);
const std::string kName = kSep + "xeq" + kSep + "ksmain.exe";

// Each test starts as a new process would: no list, no tops read, and no
// KSIM_TOPS unless it sets one. Every test registers a product top, so that
// no search here can end the test process; the fatal exit is seen through
// korva itself.
struct InstallSearch : ::testing::Test {
  std::string dir;
  void SetUp() override {
    dir = harness::make_scratch_dir();
    harness::set_env("KSIM_TOPS", std::nullopt);
    reset_install_search();
  }
  void TearDown() override {
    reset_install_search();
    harness::set_env("KSIM_TOPS", std::nullopt);
    harness::clear_registry();
  }
  // A top directory below the scratch directory, made when asked for.
  std::string top(const std::string& name, bool make = true) {
    const std::string path = harness::join(dir, name);
    if (make) harness::make_dir(path);
    return path;
  }
  // The file name below top, made with its xeq directory.
  std::string install(const std::string& at) {
    harness::make_dir(at + kSep + "xeq");
    harness::write_file(at + kName, "");
    return at + kName;
  }
};

struct Answer {
  std::string path;
  int found;
};

Answer find(const std::string& name) {
  Answer a{"", -1};
  a.path = find_install_file(name, &a.found);
  return a;
}

// KSIM_TOPS from left to right, the product top (last in the list, then
// whole), then the base top; the first existing candidate wins.
TEST_F(InstallSearch, SearchOrder) {
  const std::string a = top("a"), b = top("b"), product = top("product"), base = top("base");
  harness::set_env("KSIM_TOPS", a + ";" + b);
  harness::set_registry({product, {}, base});
  const struct {
    std::string only_under;  // empty: nowhere
    Answer answer;
  } kCases[] = {
      {b, {b + kName, 1}},
      {product, {product + kName, 1}},
      {base, {base + kName, 1}},
      {"", {base + kName, 0}},
      {a, {a + kName, 1}},
  };
  for (const auto& c : kCases) {
    for (const std::string& t : {a, b, product, base}) harness::remove_tree(t + kSep + "xeq");
    if (!c.only_under.empty()) install(c.only_under);
    const Answer got = find(kName);
    EXPECT_EQ(got.path, c.answer.path);
    EXPECT_EQ(got.found, c.answer.found) << c.answer.path;
  }
  // The first top wins over a later one.
  install(b);
  EXPECT_EQ(find(kName).path, a + kName);
}

TEST_F(InstallSearch, ListIsBuiltOnce) {
  const std::string a = top("a"), b = top("b"), product = top("product");
  install(a);
  install(b);
  harness::set_env("KSIM_TOPS", a);
  harness::set_registry({product, {}, {}});
  EXPECT_EQ(find(kName).path, a + kName);
  harness::set_env("KSIM_TOPS", b);
  EXPECT_EQ(find(kName).path, a + kName);
  EXPECT_EQ(find("@").path, a + " " + product);
}

TEST_F(InstallSearch, TopsQuery) {
  const struct {
    std::optional<std::string> ksim_tops;
    std::string product_top;
    std::string answer;
  } kCases[] = {
      {"P;Q", "R", "P Q R"},
      {std::nullopt, "R", "R"},
      {"", "R", "R"},
      {" ;\t; ", "R", "R"},
      {";;P\t\tQ ;", "R", "P Q R"},
      {"P", "my top", "P my top"},
  };
  for (const auto& c : kCases) {
    reset_install_search();
    harness::set_env("KSIM_TOPS", c.ksim_tops);
    harness::set_registry({c.product_top, {}, {}});
    const Answer got = find("@");
    EXPECT_EQ(got.path, c.answer) << c.ksim_tops.value_or("(unset)");
    EXPECT_EQ(got.found, 1);
  }
}

// A top with a blank becomes two tops in the list; the whole top is still
// tried after the list.
TEST_F(InstallSearch, BlankInTop) {
  const std::string spaced = top("my top");
  install(spaced);
  harness::set_registry({spaced, {}, {}});
  EXPECT_EQ(find(kName).path, spaced + kName);
  EXPECT_EQ(find(kName).found, 1);
  // The piece before the blank is a top of the list and comes first.
  const std::string piece = top("my");
  install(piece);
  EXPECT_EQ(find(kName).path, piece + kName);
}

TEST_F(InstallSearch, SeparatorsOnlyKsimTops) {
  const std::string product = top("product");
  install(product);
  harness::set_env("KSIM_TOPS", " \t;;  ");
  harness::set_registry({product, {}, {}});
  EXPECT_EQ(find("@").path, product);
  EXPECT_EQ(find(kName).path, product + kName);
}

TEST_F(InstallSearch, NotFound) {
  const std::string product = top("product", false), base = top("base", false);
  harness::set_registry({product, {}, base});
  EXPECT_EQ(find(kName).path, base + kName);
  EXPECT_EQ(find(kName).found, 0);
  // The base top is read anew on every call that needs it.
  harness::set_registry({product, {}, {}});
  EXPECT_EQ(find(kName).path, product + kName);
  EXPECT_EQ(find(kName).found, 0);
}

TEST_F(InstallSearch, Joining) {
  const std::string product = top("p", false), base = top("b", false);
  harness::set_registry({product, {}, base});
  const struct {
    std::string name;
    std::string candidate;
  } kCases[] = {
      {"xeq\\a.exe", base + "\\xeq\\a.exe"},
      {"\\xeq\\a.exe", base + "\\xeq\\a.exe"},
      {"/xeq/a.exe", base + "/xeq/a.exe"},
      {"", base},
  };
  for (const auto& c : kCases) {
    const Answer got = find(c.name);
    EXPECT_EQ(got.path, c.candidate) << c.name;
    EXPECT_EQ(got.found, 0) << c.name;
  }
}

TEST_F(InstallSearch, EmptyNameFindsTheFirstExistingTop) {
  const std::string existing = top("there");
  harness::set_env("KSIM_TOPS", top("missing", false) + ";" + existing);
  harness::set_registry({top("product"), {}, {}});
  EXPECT_EQ(find("").path, existing);
  EXPECT_EQ(find("").found, 1);
}

TEST_F(InstallSearch, TrailingSeparatorIsKept) {
  const std::string product = top("product");
  install(product);
  harness::set_registry({product + kSep, {}, {}});
  EXPECT_EQ(find(kName).path, product + kSep + kName);
  EXPECT_EQ(find(kName).found, 1);
}

// A product top too long for the list's 256-byte read is left out of the
// list but used whole afterwards.
TEST_F(InstallSearch, LongProductTopOnlyAfterTheList) {
  const std::string product = dir + kSep + std::string(258 - dir.size() - 1, 'p');
  ASSERT_GE(product.size(), 256u);
  ASSERT_LE(product.size(), 259u);
  harness::set_env("KSIM_TOPS", "P");
  harness::set_registry({product, {}, {}});
  EXPECT_EQ(find("@").path, "P");
  const Answer got = find("");
  EXPECT_EQ(got.path, product);
  EXPECT_EQ(got.found, 0);
}

// Beyond the limits: KSIM_TOPS is cut at a separator to 511 characters with
// the product top, the list keeps 31 tops, the "@" answer keeps the whole
// tops a path can hold, and a candidate too long for a path is not tried.
TEST_F(InstallSearch, BeyondTheLimits) {
  const std::size_t path_max = platform::path_limit() - 1;
  const auto tops = [](int count, int width, char sep) {
    std::string text;
    for (int i = 0; i < count; ++i) {
      std::string t = std::to_string(i);
      t.insert(0, std::size_t(width) - t.size(), 't');
      if (i > 0) text += sep;
      text += t;
    }
    return text;
  };
  const auto fit = [&](const std::string& joined) {  // the whole tops within path_max
    std::string kept;
    std::size_t at = 0;
    while (at < joined.size()) {
      std::size_t end = joined.find(' ', at);
      if (end == std::string::npos) end = joined.size();
      const std::string piece = joined.substr(at, end - at);
      if (kept.size() + (kept.empty() ? 0 : 1) + piece.size() > path_max) break;
      kept += (kept.empty() ? "" : " ") + piece;
      at = end + 1;
    }
    return kept;
  };
  const struct {
    std::string ksim_tops;
    std::string product_top;
    std::string listed;  // the list, blank-joined, before the "@" cut
  } kCases[] = {
      // 479 characters of tops leave no room for a product top of 40.
      {tops(30, 15, ';'), std::string(40, 'R'), tops(30, 15, ' ')},
      {tops(30, 15, ';'), std::string(31, 'R'), tops(30, 15, ' ') + " " + std::string(31, 'R')},
      // 32 tops and the product top: the first 31 are the list.
      {tops(32, 5, ';'), "R", tops(31, 5, ' ')},
      // 600 characters: the top that crosses character 511 is dropped.
      {std::string(300, 'a') + ";" + std::string(299, 'b'), "R", std::string(300, 'a') + " R"},
      {std::string(600, 'a'), "R", "R"},
  };
  for (const auto& c : kCases) {
    reset_install_search();
    harness::set_env("KSIM_TOPS", c.ksim_tops);
    harness::set_registry({c.product_top, {}, {}});
    const Answer got = find("@");
    EXPECT_EQ(got.path, fit(c.listed)) << c.ksim_tops.substr(0, 40);
    EXPECT_EQ(got.found, 1);
  }
  // A name that makes every candidate too long: nothing is tried.
  reset_install_search();
  harness::set_env("KSIM_TOPS", std::nullopt);
  harness::set_registry({top("p"), {}, top("b")});
  const Answer got = find(kSep + std::string(path_max, 'n'));
  EXPECT_EQ(got.path, "");
  EXPECT_EQ(got.found, 0);
}

}  // namespace
