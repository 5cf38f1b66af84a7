/*
 * Pins names at both ends of the table, so a row dropped between them shows.
 */
#include "xeq/run_options.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(RunOptions, FixedTableInIdOrder) {
  RunOptions options = make_run_options();
  EXPECT_STREQ(options[OPT_GETRIDOF].name, "/getridof");
  EXPECT_STREQ(options[OPT_UNIQUEAPPID].name, "/uniqueappid");
  EXPECT_STREQ(options[OPT_EMBEDDEDAI].name, "/embeddedai");
  for (const RunOption& option : options) {
    EXPECT_EQ(option.set, 0);
    EXPECT_FALSE(option.value);
    EXPECT_LE(std::strlen(option.name), 12u);
  }
  // validate_request looks up these options' values as files, so none may be a flag.
  for (int id = kFirstDataFileOption; id <= kLastDataFileOption; ++id) EXPECT_EQ(options[id].takes_value, 1);
}
