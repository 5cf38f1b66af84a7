/*
 * Checks wildcard_match alone, with no files on disk: matches anchored at both ends, "?" needing
 * exactly one character, "*" taking none, and a "*" that must grow past an early "b".
 */
#include "sweep/study/list_inputs.h"

#include <gtest/gtest.h>

namespace sweep {
namespace {

TEST(ListInputs, Wildcards) {
  const struct {
    const char* pattern;
    const char* name;
    bool match;
  } table[] = {
      {"*.inp", "c17.inp", true},   {"*.inp", "c17.inpx", false}, {"c?7.inp", "c17.inp", true},
      {"c?7.inp", "c7.inp", false}, {"*", "", true},              {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},   {"**x", "x", true},           {"", "a", false},
  };
  for (const auto& row : table) EXPECT_EQ(wildcard_match(row.pattern, row.name), row.match) << row.pattern << " " << row.name;
}

}  // namespace
}  // namespace sweep
