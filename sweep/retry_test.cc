/*
 * Checks the retry and halt rules as plain functions, with no sweep, clock or child process. The
 * retry tests set a policy and ask about attempt numbers on both sides of its limit. The halt
 * tests feed outcomes to a HaltWatch in the order a sweep would report them and look at its
 * stopped text, which is empty until the stop. Exact messages are compared, so a change of wording
 * in the code shows up here.
 */
#include "sweep/retry.h"

#include <gtest/gtest.h>

namespace sweep {

namespace {

TEST(Retry, WhichOutcomesRunAgain) {
  RetryPolicy policy = default_retry_policy();
  // Two retries make three attempts: the first and second may be followed by another, the third
  // may not.
  policy.retries = 2;
  for (const Outcome o : {Outcome::busy, Outcome::not_started}) {
    EXPECT_TRUE(runs_again(policy, o, false, 1)) << outcome_name(o);
    EXPECT_TRUE(runs_again(policy, o, false, 2)) << outcome_name(o);
    EXPECT_FALSE(runs_again(policy, o, false, 3)) << outcome_name(o);
  }
  EXPECT_TRUE(runs_again_lost(policy, 2));
  EXPECT_FALSE(runs_again_lost(policy, 3));
  // Only an interrupt from outside: the sweep's own stops the sweep.
  EXPECT_TRUE(runs_again(policy, Outcome::interrupted, true, 1));
  EXPECT_FALSE(runs_again(policy, Outcome::interrupted, false, 1));
  // These stay off by default, so the first attempt is already the last although retries are left.
  for (const Outcome o : {Outcome::done, Outcome::failed, Outcome::no_status, Outcome::no_result, Outcome::refused,
                          Outcome::fatal, Outcome::timed_out})
    EXPECT_FALSE(runs_again(policy, o, false, 1)) << outcome_name(o);
  // With no retries even attempt 1 is over the limit, though busy is still switched on.
  policy.retries = 0;
  EXPECT_FALSE(runs_again(policy, Outcome::busy, false, 1));
}

TEST(Retry, RetryOnReplacesTheList) {
  RetryPolicy policy = default_retry_policy();
  policy.retries = 1;
  std::string bad;
  // Hyphens and underscores both stand for the space in an outcome's name.
  ASSERT_TRUE(parse_retry_on("failed,timed-out,no_status", policy, bad));
  EXPECT_TRUE(runs_again(policy, Outcome::failed, false, 1));
  EXPECT_TRUE(runs_again(policy, Outcome::timed_out, false, 1));
  EXPECT_TRUE(runs_again(policy, Outcome::no_status, false, 1));
  EXPECT_FALSE(runs_again(policy, Outcome::busy, false, 1));
  // Lost was on by default; a list that doesn't name it switches it off.
  EXPECT_FALSE(runs_again_lost(policy, 1));
  // A second list starts afresh: failed, switched on by the first, is off again afterwards.
  ASSERT_TRUE(parse_retry_on("lost,fatal", policy, bad));
  EXPECT_TRUE(runs_again_lost(policy, 1));
  EXPECT_TRUE(runs_again(policy, Outcome::fatal, false, 1));
  EXPECT_FALSE(runs_again(policy, Outcome::failed, false, 1));
  // Refused for different reasons: done and changed are not endings to retry, "failed," and ""
  // hold an empty name, and the rest name no outcome a case can end with.
  for (const char* list : {"done", "failed,", "failed,splendid", "pending", "changed", ""}) {
    const RetryPolicy before = policy;
    EXPECT_FALSE(parse_retry_on(list, policy, bad)) << list;
    // Where "failed" comes before the bad word it must not have been switched on: a refused list
    // changes nothing.
    EXPECT_TRUE(std::equal(policy.on, policy.on + kOutcomeCount, before.on)) << list;
    EXPECT_EQ(policy.lost, before.lost) << list;
  }
  ASSERT_FALSE(parse_retry_on("failed,splendid", policy, bad));
  EXPECT_EQ(bad, "splendid");
}

TEST(Retry, WaitsDoubleUpToADay) {
  RetryPolicy policy;
  policy.first_wait = 10;
  EXPECT_EQ(retry_wait(policy, 1), 10);
  EXPECT_EQ(retry_wait(policy, 2), 20);
  EXPECT_EQ(retry_wait(policy, 4), 80);
  // 39 doublings of 10 seconds are far beyond a day, so the cap answers. At attempt 1000 the
  // number of doublings is itself held at 64.
  EXPECT_EQ(retry_wait(policy, 40), kLongestRetryWait);
  EXPECT_EQ(retry_wait(policy, 1000), kLongestRetryWait);
}

TEST(Halt, ParsesItsForms) {
  HaltRule rule;
  ASSERT_TRUE(parse_halt("5", rule));
  EXPECT_EQ(halt_option(rule), "/halt=5");
  ASSERT_TRUE(parse_halt("10%", rule));
  EXPECT_EQ(halt_option(rule), "/halt=10%");
  ASSERT_TRUE(parse_halt("none", rule));
  EXPECT_EQ(halt_option(rule), "/halt=none");
  // The edges of the range are 1 and, for a percentage, 100. "%" leaves no digits once its sign is
  // taken off, and "5 %" leaves a space among them.
  for (const char* bad : {"", "0", "0%", "101%", "%", "x", "-1", "5 %", "1e3", "NONE2"})
    EXPECT_FALSE(parse_halt(bad, rule)) << bad;
}

// The first attempts, one by one: the stop comes at the tenth broken alike,
// and never once another outcome or reason came first.
TEST(Halt, StopsWhenTheFirstTenAttemptsAreBrokenAlike) {
  const std::string reason = "korva: cannot start /x/ksmain.exe: Permission denied";
  HaltWatch watch = halt_watch({}, 1000);
  // Nine attempts, one short of the stop, with the text checked after each so that an early stop
  // shows at which one.
  for (std::size_t i = 1; i < kFirstAttemptsWatched; ++i) {
    note_attempt(watch, Outcome::not_started, reason);
    ASSERT_TRUE(watch.stopped.empty()) << i;
  }
  note_attempt(watch, Outcome::not_started, reason);
  EXPECT_EQ(watch.stopped, "Stopped: the first 10 attempts to end all ended not started: " + reason);

  // Done and failed are not broken outcomes; the third is broken for another reason, and the last
  // has the same reason but another outcome. Each alone must end the watching.
  const struct {
    Outcome outcome;
    const char* why;
  } spoilers[] = {{Outcome::done, ""}, {Outcome::failed, "x"}, {Outcome::not_started, "korva: other"},
                  {Outcome::fatal, "korva: cannot start /x/ksmain.exe: Permission denied"}};
  for (const auto& s : spoilers) {
    HaltWatch w = halt_watch({}, 1000);
    note_attempt(w, Outcome::not_started, reason);
    note_attempt(w, s.outcome, s.why);
    // Twenty alike would be enough for two stops, but the watching does not begin again after the
    // spoiler.
    for (int i = 0; i < 20; ++i) note_attempt(w, Outcome::not_started, reason);
    EXPECT_TRUE(w.stopped.empty()) << outcome_name(s.outcome);
  }
  HaltWatch off = halt_watch({HaltRule::Kind::none, 0}, 1000);
  for (int i = 0; i < 20; ++i) note_attempt(off, Outcome::fatal, "Error: x");
  EXPECT_TRUE(off.stopped.empty());
}

// With a limit of 2, failed makes the count 1, done leaves it there, and busy brings it to 2 and
// stops the sweep.
TEST(Halt, StopsAfterKCasesNotDone) {
  HaltWatch watch = halt_watch({HaltRule::Kind::cases, 2}, 1000);
  note_case_end(watch, Outcome::failed);
  note_case_end(watch, Outcome::done);
  EXPECT_TRUE(watch.stopped.empty());
  // A /halt of its own turns the automatic stop off.
  for (int i = 0; i < 20; ++i) note_attempt(watch, Outcome::fatal, "Error: x");
  EXPECT_TRUE(watch.stopped.empty());
  note_case_end(watch, Outcome::busy);
  EXPECT_EQ(watch.stopped, "Stopped: 2 cases ended not done (/halt=2)");
  // P % of the file's cases, rounded up.
  EXPECT_EQ(halt_watch({HaltRule::Kind::percent, 10}, 1000).limit, 100u);
  // 1.5 cases become 2, and below, 0.03 of a case becomes 1.
  EXPECT_EQ(halt_watch({HaltRule::Kind::percent, 10}, 15).limit, 2u);
  EXPECT_EQ(halt_watch({HaltRule::Kind::percent, 1}, 3).limit, 1u);
}

}  // namespace

}  // namespace sweep
