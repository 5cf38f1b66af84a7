#include "sweep/case_view.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "sweep/answer_table.h"
#include "sweep/current_record.h"
#include "sweep/input_digest.h"
#include "sweep/progress.h"
#include "sweep/summary.h"

namespace sweep {
namespace {

// A case file in memory: its folders are named, never read.
CaseFile study_of(int cases) {
  CaseFile file;
  file.path = "/nowhere/study.txt";
  file.folders = {CaseFolder{"/nowhere", "."}, CaseFolder{"/nowhere/Hot", "Hot"}};
  for (int i = 0; i < cases; ++i) {
    const std::string runid = "c" + std::to_string(i);
    append_case(file, {Case{.line = i + 10, .folder = 1, .runid = runid, .params = "T=" + std::to_string(300 + i)}, runid + " /batch"});
  }
  return file;
}

Record recorded(const CaseFile& file, const Case& c, Outcome outcome) {
  Record r = case_record(file, c);
  r.line = 3;  // where the case stood when it ran
  r.outcome = outcome;
  r.code = "1";
  r.start = 1800000000;
  r.why = outcome == Outcome::done ? "" : "failed before";
  return r;
}

// Whether a case is done, for its words and its inputs as they are now, and
// what is left of a record that no longer tells of it.
TEST(CaseView, JudgedForTheCaseAsItIsNow) {
  const CaseFile file = study_of(1);
  const Case& c = file.cases[0];
  const std::string not_reached = "the sweep stopped: 3 cases ended not done (/halt=3)";
  const std::string missing_input = input_digest("/nowhere/Hot", split_words(words_of(file, c)));
  struct Row {
    const char* name;
    bool found;
    Outcome outcome;
    const char* words;   // recorded; null for the case's own
    const char* runid;   // recorded; null for the case's own
    std::string digest;  // recorded
    Outcome shown;
    std::string why;
  };
  const Row rows[] = {
      {"no record", false, Outcome::done, nullptr, nullptr, "", Outcome::not_run, not_reached},
      {"another case's under its key", true, Outcome::done, nullptr, "c1", "", Outcome::not_run, not_reached},
      {"done", true, Outcome::done, nullptr, nullptr, "", Outcome::done, ""},
      {"done, its inputs as they were", true, Outcome::done, nullptr, nullptr, missing_input, Outcome::done, ""},
      {"done, its input since changed", true, Outcome::done, nullptr, nullptr, "0123456789abcdef", Outcome::changed,
       "the input c0.inp changed since it ran"},
      {"done, of other words", true, Outcome::done, "c0", nullptr, "", Outcome::changed,
       "its words changed since it ran"},
      {"failed, of other words", true, Outcome::failed, "c0 /wait", nullptr, "", Outcome::changed,
       "its words changed since it ran"},
      {"failed", true, Outcome::failed, nullptr, nullptr, missing_input, Outcome::failed, "failed before"},
      {"failed, its input since changed", true, Outcome::failed, nullptr, nullptr, "0123456789abcdef",
       Outcome::changed, "the input c0.inp changed since it ran"},
  };
  for (const Row& row : rows) {
    Record r = recorded(file, c, row.outcome);
    if (row.words) r.words = row.words;
    if (row.runid) r.runid = row.runid;
    r.digest = row.digest;
    judge_found_record(file, c, row.found, not_reached, r);
    EXPECT_EQ(outcome_name(r.outcome), std::string(outcome_name(row.shown))) << row.name;
    EXPECT_EQ(r.why, row.why) << row.name;
    // The case as the file has it now, whatever the record said of it.
    EXPECT_EQ(r.line, c.line) << row.name;
    EXPECT_EQ(r.words, words_of(file, c)) << row.name;
    EXPECT_EQ(r.folder, "Hot") << row.name;
    // Nothing of a run that no longer tells of the case.
    EXPECT_EQ(r.code, r.outcome == row.outcome ? "1" : "") << row.name;
  }
}

// The states a back end gives its submitted cases replace the records of
// just those cases, in whichever block they fall, with the scheduler's word.
TEST(CaseView, SubmittedStatesMergedIntoTheirBlock) {
  const CaseFile file = study_of(6);
  SubmittedCases submitted;
  const auto state = [&](std::size_t index, QueueState queue, const char* word) {
    Record r = case_record(file, file.cases[index]);
    r.job = 41;
    submitted.cases.push_back(SubmittedCase{index, r, queue, word});
  };
  state(1, QueueState::pending, "PENDING");
  state(3, QueueState::lost, "NODE_FAIL");
  state(4, QueueState::running, "RUNNING");
  // The block of cases 2 to 4, each read failed.
  std::vector<CaseView> views(3);
  for (std::size_t i = 0; i < views.size(); ++i) views[i].record = recorded(file, file.cases[2 + i], Outcome::failed);
  make_views(file, 2, views, submitted);

  const int shown[] = {shown_state(Outcome::failed), shown_state(Outcome::not_run, QueueState::lost),
                       shown_state(Outcome::not_run, QueueState::running)};
  const char* words[] = {"", "NODE_FAIL", "RUNNING"};
  for (std::size_t i = 0; i < views.size(); ++i) {
    const CaseView& v = views[i];
    EXPECT_EQ(v.c, &file.cases[2 + i]);
    EXPECT_EQ(case_index(file, v), 2 + i);
    EXPECT_EQ(v.params, "T=" + std::to_string(302 + i));
    EXPECT_EQ(shown_state_name(shown_state(v)), std::string(shown_state_name(shown[i]))) << i;
    EXPECT_EQ(v.scheduler, words[i]) << i;
    EXPECT_EQ(v.record.job, i == 0 ? 0 : 41) << i;
  }
}

// The text of what out was given.
std::string written(const std::function<void(std::FILE*)>& write) {
  std::FILE* out = std::tmpfile();
  write(out);
  std::string text(std::size_t(std::ftell(out)), '\0');
  std::rewind(out);
  text.resize(std::fread(text.data(), 1, text.size(), out));
  std::fclose(out);
  return text;
}

// Beside a lost case's outcome every format gives the scheduler's word;
// beside a korva that could not start, the system's reason, except where
// the why has a column of its own.
TEST(CaseView, NotesBesideTheOutcomeInEachFormat) {
  CaseFile file = study_of(2);
  file.values = {ValueLine{1, "duty", "rep", "Heat duty", false}};
  CaseView lost = case_view(file.cases[0], case_record(file, file.cases[0]));
  lost.queue = QueueState::lost;
  lost.scheduler = "NODE_FAIL";
  lost.values = {""};
  CaseView refused = case_view(file.cases[1], case_record(file, file.cases[1]));
  refused.record.outcome = Outcome::not_started;
  refused.record.why = "No such file or directory";
  refused.values = {""};

  const TableColumns columns = table_columns(file);
  EXPECT_EQ(table_row(columns, lost, TableFormat::csv), "10,Hot,c0,300,lost (NODE_FAIL),1,,,,,\r\n");
  EXPECT_EQ(table_row(columns, refused, TableFormat::json),
            "{\"line\":11,\"folder\":\"Hot\",\"runid\":\"c1\",\"parameters\":{\"T\":\"301\"},"
            "\"outcome\":\"not started (No such file or directory)\",\"attempts\":1,\"code\":null,\"runtype\":null,"
            "\"wall\":null,\"host\":\"\",\"values\":{\"duty\":null}}\n");
  EXPECT_EQ(finished_line(lost), "lost (NODE_FAIL): line 10, Hot, c0");

  const std::string tsv = written([&](std::FILE* out) { print_tsv(out, {&lost}, false); });
  EXPECT_EQ(tsv, "10\tHot\tc0\tlost\t\t\t\t\t\t\t\t\tc0 /batch\t\tNODE_FAIL\t\t1\tT=300\t\t\n");

  ShownCases shown;
  add_shown(shown, file, lost);
  add_shown(shown, file, refused);
  const std::string table = written([&](std::FILE* out) { print_shown(out, file, shown); });
  EXPECT_NE(table.find("  lost (NODE_FAIL)  "), std::string::npos) << table;
  EXPECT_NE(table.find("  not started  "), std::string::npos) << table;
  EXPECT_NE(table.find("  No such file or directory\n"), std::string::npos) << table;
}

}  // namespace
}  // namespace sweep
