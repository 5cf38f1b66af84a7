/*
 * Checks that blanks, quotes, tabs, trailing backslashes and an empty word survive joining and
 * splitting.
 */
#include "sweep/case_words.h"

#include <gtest/gtest.h>

namespace sweep {
namespace {

TEST(CaseWords, WordsSurviveTheirQuoting) {
  const std::vector<std::string> words{"a b", "a\"b", "", "x\\", "tab\there", "c:\\dir x\\", "&%x%$(y)"};
  EXPECT_EQ(split_words(join_words(words)), words);
}

}  // namespace
}  // namespace sweep
