#include "sweep/record.h"

#include <gtest/gtest.h>

#include "tests/harness/harness.h"

namespace sweep {
namespace {

TEST(Record, RoundTripsOddValues) {
  const std::string dir = harness::make_scratch_dir();
  Record r;
  r.folder = "b c\\d\tx";
  r.runid = "r &%x%$(y)\"";
  r.words = "\"a b\" /qsub=\"x\\\"y\"";
  r.line = 12;
  r.outcome = Outcome::timed_out;
  r.exit_status = "130";
  r.code = "32";
  r.run_type = "-99";
  r.start = 1700000000;
  r.wall = 1.5;
  r.host = "node\n1";
  r.out = "x.out";
  r.err = "x.err";
  const std::string key = case_key(r.folder, r.runid);
  ASSERT_TRUE(write_record(dir, key, r));
  Record back;
  ASSERT_TRUE(read_record(dir, key, back));
  EXPECT_EQ(record_text(back), record_text(r));
  // Only the record is left: nothing aside.
  EXPECT_EQ(harness::list_dir(dir), std::vector<std::string>{key + ".rec"});
}

TEST(Record, KeysAreSafeStableAndDistinct) {
  const std::string key = case_key("a", "r &/\\:*?\"<>|x");
  EXPECT_EQ(key.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_."),
            std::string::npos);
  EXPECT_EQ(key, case_key("a", "r &/\\:*?\"<>|x"));
  EXPECT_NE(case_key("a", "r1"), case_key("b", "r1"));
  EXPECT_NE(case_key("a b", "c"), case_key("a", "b c"));
  EXPECT_NE(case_key("a", "r_1"), case_key("a", "r 1"));
}

TEST(Record, RefusesWhatIsNoRecord) {
  Record r;
  EXPECT_FALSE(parse_record("", r));
  EXPECT_FALSE(parse_record("folder\ta\noutcome\tdone\n", r));
  EXPECT_FALSE(parse_record("ksweep record\t1\noutcome\tsplendid\n", r));
  EXPECT_TRUE(parse_record("ksweep record\t1\r\nnew key\tx\r\noutcome\tno status\r\n", r));
  EXPECT_EQ(r.outcome, Outcome::no_status);
}

}  // namespace
}  // namespace sweep
