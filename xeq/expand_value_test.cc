#include "xeq/expand_value.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/harness/harness.h"

namespace {

// The expansion's result, or none after a failure, with what it wrote to the
// standard error stream.
struct Outcome {
  std::optional<std::string> value;
  std::string err;
  bool cut = false;
};

Outcome expand(const std::string& text) {
  testing::internal::CaptureStderr();
  std::string expanded = "untouched";
  Outcome outcome;
  const bool ok = expand_value(text, expanded, outcome.cut);
  outcome.err = testing::internal::GetCapturedStderr();
  if (ok) outcome.value = expanded;
  return outcome;
}

const char kNotEnclosed[] = "Fatal: Environment variable name not enclosed in {}\n";
const char kNoSuch[] = "Fatal: No such environment variable\n";
const char kOrRegistry[] = "       or Registry entry for\n";

class ExpandValue : public testing::Test {
 protected:
  void SetUp() override {
    harness::set_env("KORVA_T_DIR", std::string("C:\\data"));
    harness::set_env("KORVA_T_DOLLAR", std::string("a$b${KORVA_T_DIR}$"));
    harness::set_env("KORVA_T_23", std::string(23, 'v'));
    harness::set_env("NOSUCHVAR_KORVA", std::nullopt);
  }
  void TearDown() override {
    for (const char* name : {"KORVA_T_DIR", "KORVA_T_DOLLAR", "KORVA_T_23"})
      harness::set_env(name, std::nullopt);
  }
};

}  // namespace

TEST_F(ExpandValue, ExpandsDollarsAndEnvironment) {
  struct Case {
    std::string text;
    std::string expanded;
    bool cut = false;  // changed by the 1023-character rule
  };
  const Case cases[] = {
      {"", ""},
      {"plain\\path.dat", "plain\\path.dat"},
      {"a$$b", "a$b"},
      {"$$$$", "$$"},
      {"${KORVA_T_DIR}\\sub", "C:\\data\\sub"},
      {"x${KORVA_T_DIR}${KORVA_T_DIR}y", "xC:\\dataC:\\datay"},
      // An inserted value is never expanded again.
      {"<${KORVA_T_DOLLAR}>", "<a$b${KORVA_T_DIR}$>"},
      {std::string(1023, 'x'), std::string(1023, 'x')},
      // Text past the 1023rd character is dropped.
      {std::string(1030, 'x'), std::string(1023, 'x'), true},
      {std::string(1022, 'x') + "$$$$", std::string(1022, 'x') + "$", true},
      {std::string(1021, 'x') + "$$$$", std::string(1021, 'x') + "$$"},
      // A value that would reach 1023 characters loses its "$" and stays as text.
      {std::string(1000, 'a') + "${KORVA_T_23}", std::string(1000, 'a') + "{KORVA_T_23}", true},
      {std::string(1015, 'a') + "${KORVA_T_23}", std::string(1015, 'a') + "{KORVA_T", true},
      {std::string(999, 'a') + "${KORVA_T_23}", std::string(999, 'a') + std::string(23, 'v')},
  };
  for (const Case& c : cases) {
    const Outcome outcome = expand(c.text);
    ASSERT_TRUE(outcome.value) << c.text << "\n" << outcome.err;
    EXPECT_EQ(*outcome.value, c.expanded) << c.text;
    EXPECT_EQ(outcome.cut, c.cut) << c.text;
    EXPECT_EQ(outcome.err, "");
  }
}

TEST_F(ExpandValue, FailuresWriteTheirMessages) {
  const std::string long_name(254, 'N');
  struct Case {
    std::string text;
    std::string err;
  };
  const Case cases[] = {
      {"$x", std::string(kNotEnclosed) + "$x\n"},
      {"dir\\$", std::string(kNotEnclosed) + "dir\\$\n"},
      {"a$$$", std::string(kNotEnclosed) + "a$$$\n"},
      {"${KORVA_T_DIR", std::string(kNotEnclosed) + "${KORVA_T_DIR\n"},
      {"${", std::string(kNotEnclosed) + "${\n"},
      {"${NOSUCHVAR_KORVA}\\x", std::string(kNoSuch) + "NOSUCHVAR_KORVA\n"},
      // The closing brace is sought among the 255 characters after "${".
      {"${" + long_name + "}", std::string(kNoSuch) + long_name + "\n"},
      {"${" + long_name + "N}", std::string(kNotEnclosed) + "${" + long_name + "N}\n"},
      // A failure after text already expanded still fails the whole value.
      {"${KORVA_T_DIR}$y", std::string(kNotEnclosed) + "${KORVA_T_DIR}$y\n"},
  };
  for (const Case& c : cases) {
    const Outcome outcome = expand(c.text);
    EXPECT_FALSE(outcome.value) << c.text;
    EXPECT_EQ(outcome.err, c.err) << c.text;
  }
}

// The installation tops come from the registry only, never from variables of
// the same names.
TEST_F(ExpandValue, RegistryNamesWithoutARegistry) {
  harness::clear_registry();
  harness::set_env("kortop", std::string("/from/environment"));
  harness::set_env("KORBASE", std::string("/from/environment"));
  for (const char* name : {"kortop", "KorTop", "korbase", "KORBASE"}) {
    const Outcome outcome = expand(std::string("${") + name + "}\\x");
    EXPECT_FALSE(outcome.value) << name;
    EXPECT_EQ(outcome.err, std::string(kNoSuch) + kOrRegistry + name + "\n");
  }
  harness::set_env("kortop", std::nullopt);
  harness::set_env("KORBASE", std::nullopt);
}

TEST_F(ExpandValue, RegistryNamesGiveTheTops) {
  harness::set_registry({"C:\\Korvasim", std::nullopt, "C:\\Korvabase"});
  EXPECT_EQ(expand("${kortop}\\lib").value, "C:\\Korvasim\\lib");
  EXPECT_EQ(expand("${KORTOP}\\lib").value, "C:\\Korvasim\\lib");
  EXPECT_EQ(expand("${korbase}\\lib").value, "C:\\Korvabase\\lib");
  // No base-system top: the product top stands in.
  harness::set_registry({"C:\\Korvasim", std::nullopt, std::nullopt});
  EXPECT_EQ(expand("${KorBase}").value, "C:\\Korvasim");
  // No product top either: the name is missing.
  harness::set_registry({std::nullopt, std::nullopt, std::nullopt});
  EXPECT_EQ(expand("${korbase}").err, std::string(kNoSuch) + kOrRegistry + "korbase\n");
  harness::clear_registry();
}
