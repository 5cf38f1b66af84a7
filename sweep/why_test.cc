/*
 * Pins the exact wording that explains how a case ended. code_meaning turns a completion code and
 * run type into a status sentence; why_of joins such a sentence to the lines it picks from the
 * error text, or falls back on how korva ended. head_and_tail shortens a long error file while
 * keeping both ends, and why_line folds a text of several lines into one.
 */
#include "sweep/why.h"

#include <gtest/gtest.h>

#include "tests/harness/harness.h"

namespace sweep {

namespace {

// Each row of the status rule, worded as what the status line says.
TEST(Why, CodeMeaningFollowsTheStatusRule) {
  // The same code reads differently by run type: 32 is korva's seed only when no run type came
  // with it, and a plain error code under run type 2.
  const struct {
    const char* code;
    const char* run_type;
    const char* meaning;
  } rows[] = {
      {"13", "1", "status 3: completion code 13 is above 12 (run type 1)"},
      {"-4", "1", "status F: completion code -4 counts as finished (run type 1)"},
      {"16", "2", "status 3: completion code 16 is an error code (run type 2)"},
      {"3", "", "status F: completion code 3 counts as finished (no run type given)"},
      {"32", "", "status 3: completion code 32 (no run type given) is korva's seed: the engine left no code of its own"},
      {"32", "2", "status 3: completion code 32 is an error code (run type 2)"},
      {"5", "2", "empty status: completion code 5 is none that the status rule knows (run type 2)"},
      {"0", "", "empty status: completion code 0 is none that the status rule knows (no run type given)"},
      {"", "", ""},
  };
  for (const auto& r : rows) EXPECT_EQ(code_meaning(r.code, r.run_type), r.meaning) << r.code << " " << r.run_type;
}

// korva's own lines, not the engine's chatter around them, and what its
// exit status says when it wrote none.
TEST(Why, TakesKorvaLinesAndTheCode) {
  const std::string crash_err =
      "engine: step 1\nspawnvp: x\nkorva: the engine ended with signal 11 (Segmentation fault)\r\nengine: bye\n";
  // The values go by position: outcome, error text, completion code, run type, how korva ended,
  // whether an interrupt came from elsewhere, time limit in seconds, and optionally the seconds it
  // took to end afterwards.
  WhyFacts crash{Outcome::failed, crash_err, "32", "", "", false, 0};
  EXPECT_EQ(why_of(crash),
            "korva: the engine ended with signal 11 (Segmentation fault)\n"
            "status 3: completion code 32 (no run type given) is korva's seed: the engine left no code of its own");
  WhyFacts refused{Outcome::refused, "Error: c18.inp does not exist\n", "", "", "", false, 0};
  EXPECT_EQ(why_of(refused), "Error: c18.inp does not exist");
  EXPECT_EQ(why_of({Outcome::refused, "", "", "", "", false, 0}), "korva refused the request (exit status 1)");
  // Where no engine ran, korva's lines without a prefix are its own.
  EXPECT_EQ(why_of({Outcome::fatal, "Registry entry for KORTOP not found\n(read /etc/r.reg)\n", "", "", "exit status 255", false, 0}),
            "Registry entry for KORTOP not found\n(read /etc/r.reg)");
  // Here the unprefixed spawnvp line is dropped, and code 32 adds no status sentence as it does
  // for a failed case.
  EXPECT_EQ(why_of({Outcome::not_started, "spawnvp: No such file\nkorva: cannot start /x: No such file\n", "32", "", "", false, 0}),
            "korva: cannot start /x: No such file");
  EXPECT_EQ(why_of({Outcome::fatal, "", "", "", "signal 9 (Killed)", false, 0}), "korva ended with signal 9 (Killed)");
  // The limit explains the end, so korva's line about signal 15 is left out.
  EXPECT_EQ(why_of({Outcome::timed_out, "korva: the engine ended with signal 15\n", "", "", "", false, 3600}),
            "timed out after 3600 s");
  EXPECT_EQ(why_of({Outcome::interrupted, "", "", "", "signal 15 (Terminated)", true, 0}),
            "korva ended with signal 15 (Terminated), an interrupt that ksweep did not send");
  // A case that did not stop when the sweep asked, ended outright.
  EXPECT_EQ(why_of({Outcome::timed_out, "", "1", "2", "signal 9 (Killed)", false, 2, 10}),
            "timed out after 2 s; ended 10 s later");
  // An interrupted case keeps korva's line, and 0.4 s is told as 0 s.
  EXPECT_EQ(why_of({Outcome::interrupted, "korva: stopping\n", "", "", "signal 9 (Killed)", false, 0, 0.4}),
            "korva: stopping\ninterrupted by the sweep; ended 0 s later");
  EXPECT_EQ(why_of({Outcome::interrupted, "", "", "", "signal 2 (Interrupt)", false, 0}), "interrupted by the sweep");
  EXPECT_EQ(why_of({Outcome::done, "korva: x\n", "1", "2", "", false, 0}), "");
  // At most three lines, each cut short, a repeated one once.
  std::string many;
  for (int i = 0; i < 5; ++i) many += "Error: " + std::to_string(i) + std::string(300, 'x') + "\nError: again\nError: again\n";
  // Uncut, two lines of 308 characters around one of 12 would make 630 with the newlines between
  // them, so the bound of 600 below proves the cutting.
  const std::string why = why_of({Outcome::busy, many, "", "", "", false, 0});
  EXPECT_EQ(harness::lines_of(why).size(), 3u) << why;
  EXPECT_EQ(harness::lines_of(why)[1], "Error: again");
  EXPECT_LT(why.size(), 600u);
}

TEST(Why, HeadAndTailOfALongFile) {
  const std::string path = harness::join(harness::make_scratch_dir(), "x.err");
  harness::write_file(path, "Error: first\n" + std::string(100000, 'e') + "\nkorva: last\n");
  const std::string text = head_and_tail(path, 1000, 1000);
  EXPECT_EQ(text.rfind("Error: first\n", 0), 0u);
  EXPECT_NE(text.find("\nkorva: last\n"), std::string::npos);
  EXPECT_LT(text.size(), 2100u);
  // The last 1000 bytes begin inside the run of e's; that partial line is dropped.
  EXPECT_EQ(head_and_tail(path, 0, 1000), "korva: last\n");
  harness::write_file(path, "korva: short\n");
  // A file of 13 bytes fits in either part and must come back once, not doubled.
  EXPECT_EQ(head_and_tail(path, 1000, 1000), "korva: short\n");
  EXPECT_EQ(why_line("a\nb\tc\r\nd"), "a; b c; d");
}

}  // namespace

}  // namespace sweep
