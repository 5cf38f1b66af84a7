#include "sweep/record.h"

#include <gtest/gtest.h>

#include "common/text_compare.h"
#include <chrono>
#include <thread>

#include "platform/platform.h"
#include "sweep/case_view.h"
#include "sweep/input_digest.h"
#include "sweep/sweep_stop.h"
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
  r.run_type = "2";
  r.start = 1700000000;
  r.wall = 1.5;
  r.host = "node\n1";
  r.out = "x.out";
  r.err = "x.err";
  r.why = "Error: a\tb\nstatus 3";
  r.attempts = {{1700000000, Outcome::busy, "Error: runid r is in use"},
                {1700000010, Outcome::not_started, "korva: cannot start x\ty\nz"},
                {1700000030, Outcome::timed_out, ""}};
  const std::string key = case_key(r.folder, r.runid);
  ASSERT_TRUE(write_record(dir, key, r));
  Record back;
  ASSERT_TRUE(read_record(dir, key, back));
  EXPECT_EQ(record_text(back), record_text(r));
  ASSERT_EQ(back.attempts.size(), 3u);
  EXPECT_EQ(back.attempts[1].why, r.attempts[1].why);
  EXPECT_EQ(back.attempts[2].outcome, Outcome::timed_out);
  // Only the record is left, in its key's subfolder: nothing aside.
  EXPECT_EQ(harness::list_dir(dir), std::vector<std::string>{case_subfolder(key)});
  EXPECT_EQ(harness::list_dir(harness::join(dir, case_subfolder(key))), std::vector<std::string>{key + ".rec"});

  // A record of the older flat layout reads; the one in the subfolder wins.
  const std::string flat_key = case_key("old", "r1");
  harness::write_file(harness::join(dir, flat_key + ".rec"), record_text(r));
  ASSERT_TRUE(read_record(dir, flat_key, back));
  EXPECT_EQ(back.outcome, Outcome::timed_out);
  r.outcome = Outcome::done;
  ASSERT_TRUE(write_record(dir, flat_key, r));
  ASSERT_TRUE(read_record(dir, flat_key, back));
  EXPECT_EQ(back.outcome, Outcome::done);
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

// On Windows one folder and runid in any letter case are one case, and a
// record written under the key of the names as given is still read.
TEST(Record, LetterCaseOfNamesWhereTheFileSystemPassesItOver) {
  EXPECT_EQ(equal_ignoring_case(case_key("Studies", "C1"), case_key("studies", "c1")), platform::kNamesIgnoreCase);
  const std::string base = harness::make_scratch_dir();
  CaseFile file;
  file.path = harness::join(base, "study.txt");
  file.folders = {CaseFolder{base, "."}, CaseFolder{harness::join(base, "Studies"), "Studies"}};
  append_case(file, {Case{1, 1, "C1"}, "C1"});
  const std::string dir = sweep_folder(file.path);
  ASSERT_TRUE(platform::make_directory(dir));
  Record done;
  done.folder = "Studies";
  done.runid = "C1";
  done.words = "C1";
  done.outcome = Outcome::done;
  ASSERT_TRUE(write_record(dir, case_key_as_given("Studies", "C1"), done));
  EXPECT_EQ(read_case_records(file)[0].outcome, Outcome::done);
  ASSERT_TRUE(write_record(dir, case_key("Studies", "C1"), done));
  file.folders[1].shown = "studies";
  EXPECT_EQ(read_case_records(file)[0].outcome, platform::kNamesIgnoreCase ? Outcome::done : Outcome::not_run);
}

// A study larger than a block: the blocks come in order, each case's own
// record in it, the ones across a block's edge too.
TEST(Record, LargeStudyReadABlockAtATime) {
  const std::string base = harness::make_scratch_dir();
  CaseFile file;
  file.path = harness::join(base, "study.txt");
  file.folders = {CaseFolder{base, "."}};
  const std::size_t cases = kRecordBlock + 10;
  for (std::size_t i = 0; i < cases; ++i) {
    const std::string runid = "c" + std::to_string(i);
    append_case(file, {Case{int(i) + 1, 0, runid}, runid});
  }
  const std::string dir = sweep_folder(file.path);
  ASSERT_TRUE(platform::make_directory(dir));
  const std::vector<std::size_t> recorded{0, kRecordBlock - 1, kRecordBlock, cases - 1};
  for (const std::size_t i : recorded) {
    Record r = case_record(file, file.cases[i]);
    r.outcome = Outcome::failed;
    r.code = std::to_string(i);
    ASSERT_TRUE(write_record(dir, case_key(file, file.cases[i]), r));
  }
  std::vector<std::size_t> firsts, found;
  std::string err;
  ASSERT_TRUE(for_each_case(file, ViewSettings{}, [&](std::span<CaseView> views) {
    const std::size_t first = case_index(file, views.front());
    firsts.push_back(first);
    for (std::size_t i = 0; i < views.size(); ++i) {
      const Record& r = views[i].record;
      EXPECT_EQ(r.line, int(first + i) + 1);
      EXPECT_EQ(views[i].c, &file.cases[first + i]);
      if (r.outcome == Outcome::not_run) continue;
      EXPECT_EQ(r.code, std::to_string(first + i));
      found.push_back(first + i);
    }
  }, &err));
  EXPECT_EQ(firsts, (std::vector<std::size_t>{0, kRecordBlock}));
  EXPECT_EQ(found, recorded);
}

// Records read on several threads at once: every done record of a large
// study reads back done. The words a record is checked against were once
// quoted in one buffer of the process, so threads read each other's words
// and found a few thousand of a million cases "not run", differently each
// time.
TEST(Record, DoneRecordsReadOnSeveralThreadsStayDone) {
  const std::string base = harness::make_scratch_dir();
  CaseFile file;
  file.path = harness::join(base, "study.txt");
  file.folders = {CaseFolder{base, "."}};
  const std::size_t cases = 20000;
  for (std::size_t i = 0; i < cases; ++i) {
    const std::string runid = "c" + std::to_string(i);
    append_case(file, {Case{int(i) + 1, 0, runid}, join_words({runid, "/batch", "title " + runid})});
  }
  const std::string dir = sweep_folder(file.path);
  ASSERT_TRUE(platform::make_directory(dir));
  for (const Case& c : file.cases) {
    Record r = case_record(file, c);
    r.outcome = Outcome::done;
    ASSERT_TRUE(write_record(dir, case_key(file, c), r));
  }
  const std::vector<Record> records = read_case_records(file);
  ASSERT_EQ(records.size(), cases);
  std::size_t done = 0;
  for (const Record& r : records) done += r.outcome == Outcome::done ? 1 : 0;
  EXPECT_EQ(done, cases);
}

// Starts are kept to the millisecond; records of whole seconds, as earlier
// versions wrote them, still read.
TEST(Record, StartsToTheMillisecond) {
  Record r;
  r.outcome = Outcome::done;
  r.start = 1767163200.123;
  r.wall = 0.1;
  r.attempts = {{1767163199.5, Outcome::busy, "in use"}, {1767163200.123, Outcome::done, ""}};
  const std::string text = record_text(r);
  EXPECT_NE(text.find("\nstart\t1767163200.123\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nattempt\t1767163199.500\\tbusy"), std::string::npos) << text;
  Record back;
  ASSERT_TRUE(parse_record(text, back));
  EXPECT_EQ(back.start, r.start);
  ASSERT_EQ(back.attempts.size(), 2u);
  EXPECT_EQ(back.attempts[0].start, 1767163199.5);
  EXPECT_EQ(back.attempts[0].outcome, Outcome::busy);
  EXPECT_EQ(back.attempts[1].start, r.start);

  ASSERT_TRUE(parse_record("ksweep record\t1\noutcome\tfailed\nstart\t1700000000\nwall\t2.000\n"
                           "attempt\t1699999990\tbusy\tx\nattempt\t1700000000\tfailed\ty\n",
                           back));
  EXPECT_EQ(back.start, 1700000000.0);
  ASSERT_EQ(back.attempts.size(), 2u);
  EXPECT_EQ(back.attempts[0].start, 1699999990.0);
  EXPECT_EQ(back.attempts[1].why, "y");
}

// Cases of one slot, each started as the one before ended: as recorded, no
// case begins before the one before it ended (the start and the wall each
// to the millisecond would make the first end at .102, after the second
// began at .101).
TEST(Record, EachEndKeptToTheMillisecond) {
  CaseFile file;
  file.path = "study.txt";
  file.folders = {CaseFolder{"/s", "."}};
  append_case(file, {Case{1, 0, "r"}, "r"});
  Classified done;
  done.outcome = Outcome::done;
  double at = 1767163200.0006;
  double previous_end = 0;
  for (const double wall : {0.1006, 0.0996, 0.0005, 0.2504, 0.1, 0.0014}) {
    Record back;
    ASSERT_TRUE(parse_record(record_text(ended_record(file, file.cases[0], done, at, wall, 0)), back));
    EXPECT_NEAR(back.start, at, 0.0005);
    EXPECT_NEAR(back.start + back.wall, at + wall, 0.0005);
    EXPECT_GE(back.start, previous_end - 1e-6) << wall;
    previous_end = back.start + back.wall;
    at += wall + 0.0001;
  }
}

// Each record as the case file and the inputs are now: a done record of
// the same words and inputs is done; one of other words, or a done one
// whose input changed since, is changed and keeps nothing of that run; an
// earlier version's run type -99 is none. A case without a record says
// that the latest run stopped while the case file is as it was then.
TEST(Record, ARecordTellsOfTheCaseAsItIsNow) {
  const std::string base = harness::make_scratch_dir();
  CaseFile file;
  file.path = harness::join(base, "study.txt");
  harness::write_file(file.path, "");
  file.folders = {CaseFolder{base, "."}};
  const std::string dir = sweep_folder(file.path);
  ASSERT_TRUE(platform::make_directory(dir));
  const struct {
    const char* runid;
    Outcome recorded;
    const char* recorded_words;  // the case's own when null
    bool digest;                 // the record has the inputs' digest at its start
    bool input_changed;          // ... and the input changed since
    Outcome shown;
    const char* why;
  } table[] = {
      {"same", Outcome::done, nullptr, true, false, Outcome::done, ""},
      {"edited", Outcome::done, nullptr, true, true, Outcome::changed, "the input edited.inp changed since it ran"},
      {"reworded", Outcome::failed, "reworded /batch", true, false, Outcome::changed, "its words changed since it ran"},
      {"done-reworded", Outcome::done, "x", true, false, Outcome::changed, "its words changed since it ran"},
      {"failed", Outcome::failed, nullptr, true, true, Outcome::changed, "the input failed.inp changed since it ran"},
      {"failed-same", Outcome::failed, nullptr, true, false, Outcome::failed, "failed before"},
      {"earlier", Outcome::done, nullptr, false, true, Outcome::done, ""},
      {"none", Outcome::not_run, nullptr, false, false, Outcome::not_run, ""},
  };
  for (const auto& t : table) {
    const Case& c = file.cases[append_case(file, {Case{int(file.cases.size()) + 1, 0, t.runid}, t.runid})];
    const std::string input = harness::join(base, std::string(t.runid) + ".inp");
    harness::write_file(input, "T = 300\n");
    if (t.recorded == Outcome::not_run) continue;
    Record r = case_record(file, c);
    r.outcome = t.recorded;
    if (t.recorded_words) r.words = t.recorded_words;
    r.code = "1";
    r.start = 1700000000;
    r.why = t.recorded == Outcome::done ? "" : "failed before";
    if (t.digest) r.digest = input_digest(base, split_words(words_of(file, c)));
    ASSERT_TRUE(write_record(dir, case_key(file, c), r));
    if (t.input_changed) harness::write_file(input, "T = 301\n");
  }
  // Of an earlier version: the run type none as korva's -99.
  std::string text = harness::read_file(harness::join(dir, case_file_name(case_key(file, file.cases[0]), ".rec")));
  text.replace(text.find("runtype\t\n"), 9, "runtype\t-99\n");
  harness::write_file(harness::join(dir, case_file_name(case_key(file, file.cases[0]), ".rec")), text);

  std::vector<Record> records = read_case_records(file);
  ASSERT_EQ(records.size(), std::size(table));
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Record& r = records[i];
    EXPECT_EQ(outcome_name(r.outcome), std::string(outcome_name(table[i].shown))) << table[i].runid;
    EXPECT_EQ(r.why, table[i].why) << table[i].runid;
    EXPECT_EQ(r.words, words_of(file, file.cases[i])) << table[i].runid;
    const bool kept = r.outcome == table[i].recorded;
    EXPECT_EQ(r.code, kept && r.outcome != Outcome::not_run ? "1" : "") << table[i].runid;
    EXPECT_EQ(r.start, kept && r.outcome != Outcome::not_run ? 1700000000 : 0) << table[i].runid;
  }
  EXPECT_EQ(records[0].run_type, "");

  ASSERT_TRUE(write_stop(run_stop_file(dir), "Stopped: 3 cases ended not done (/halt=3)"));
  records = read_case_records(file);
  EXPECT_EQ(records.back().why, "the sweep stopped: 3 cases ended not done (/halt=3)");
  EXPECT_EQ(records[1].why, table[1].why);
  // The case file written since: a case added then was not left by that stop.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  harness::write_file(file.path, "korva none\n");
  EXPECT_EQ(read_case_records(file).back().why, "");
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
