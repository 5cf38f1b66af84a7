// The recorder on disk, in a scratch folder: where an attempt's files go,
// what it reads of a run's files as the attempt ends, and the record it
// writes.
#include "sweep/disk_recorder.h"

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "sweep/input_digest.h"
#include "tests/harness/harness.h"

namespace sweep {
namespace {

struct Sweep {
  std::string dir;    // the case file's folder, where the cases run
  std::string sweep;  // the sweep folder
  CaseFile file;
};

Sweep sweep_of(const std::vector<std::string>& words) {
  Sweep s;
  s.dir = harness::make_scratch_dir();
  s.sweep = harness::join(s.dir, "study.txt.sweep");
  harness::make_dir(s.sweep);
  s.file.path = harness::join(s.dir, "study.txt");
  s.file.folders = {{s.dir, "."}};
  append_case(s.file, {Case{1, 0, runid_of_words(words)}, join_words(words)});
  return s;
}

AttemptEnd ended(int exit_status) {
  AttemptEnd end;
  end.korva.started = true;
  end.korva.end.started = true;
  end.korva.end.exit_status = exit_status;
  end.korva.shown_status = exit_status;
  end.start = 1767163200.5;
  end.wall = 2.25;
  end.digest = "d";
  return end;
}

// An attempt's start: the words as korva takes them, the digest of the
// inputs they name, the output file in the case's subfolder, made, and the
// error file in the sweep folder.
TEST(DiskRecorder, ReadiesAnAttempt) {
  Sweep s = sweep_of({"my case.inp", "/ucost=cost"});
  harness::write_file(harness::join(s.dir, "my case.inp"), "input");
  harness::write_file(harness::join(s.dir, "cost.dat"), "cost");
  const auto recorder = disk_recorder(s.file, s.sweep, 0);
  AttemptStart start;
  ASSERT_TRUE(recorder->start(s.file.cases[0], start));
  EXPECT_EQ(start.words, (std::vector<std::string>{"my case.inp", "/ucost=cost"}));
  EXPECT_EQ(start.folder, s.dir);
  EXPECT_EQ(start.digest, input_digest(s.dir, start.words));
  const std::string key = case_key(s.file, s.file.cases[0]);
  EXPECT_EQ(start.out, harness::join(s.sweep, case_file_name(key, ".out")));
  EXPECT_EQ(start.err.rfind(harness::join(s.sweep, ""), 0), 0u) << start.err;
  EXPECT_NE(start.err, start.out);
  EXPECT_TRUE(harness::exists(harness::join(s.sweep, case_subfolder(key))));

  // A sweep folder where no subfolder can be made: no start, but its words
  // and digest all the same.
  Sweep blocked = sweep_of({"case.inp"});
  harness::remove_tree(blocked.sweep);
  harness::write_file(blocked.sweep, "a file");
  AttemptStart none;
  EXPECT_FALSE(disk_recorder(blocked.file, blocked.sweep, 0)->start(blocked.file.cases[0], none));
  EXPECT_EQ(none.words, (std::vector<std::string>{"case.inp"}));
  EXPECT_FALSE(none.digest.empty());
}

// An attempt's end: the outcome from the status and completion code files
// in the case's folder, the why from korva's standard error, an output file
// kept only when it says something; the record written reads back.
TEST(DiskRecorder, RecordsAnAttempt) {
  const struct {
    const char* name;
    int exit_status;
    const char* sta;  // nullptr: none
    const char* cod;
    const char* err;
    Outcome outcome;
    const char* code;
    const char* why;
  } rows[] = {
      {"done", 0, "F - korinp=case\n", "SET KORCOD=1\nSET KORRTYP=2\n", "", Outcome::done, "1", ""},
      {"failed", 0, "3 - korinp=case\n", "SET KORCOD=16\nSET KORRTYP=2\n", "", Outcome::failed, "16",
       "status 3: completion code 16 is an error code (run type 2)"},
      {"refused", 1, nullptr, "SET KORCOD=16\n", "Error: no such input\n", Outcome::refused, "",
       "Error: no such input"},
  };
  for (const auto& row : rows) {
    Sweep s = sweep_of({"case.inp"});
    if (row.sta) harness::write_file(harness::join(s.dir, "case.sta"), row.sta);
    harness::write_file(harness::join(s.dir, "case.cod"), row.cod);
    const auto recorder = disk_recorder(s.file, s.sweep, 42);
    const Case& c = s.file.cases[0];
    AttemptStart start;
    ASSERT_TRUE(recorder->start(c, start)) << row.name;
    harness::write_file(start.out, "engine output\n");
    harness::write_file(start.err, row.err);
    const Record r = recorder->end(c, ended(row.exit_status));
    EXPECT_EQ(r.outcome, row.outcome) << row.name;
    EXPECT_EQ(r.exit_status, std::to_string(row.exit_status)) << row.name;
    EXPECT_EQ(r.code, row.code) << row.name;
    EXPECT_EQ(r.why, row.why) << row.name;
    EXPECT_EQ(r.job, 42) << row.name;
    EXPECT_EQ(r.digest, "d") << row.name;
    EXPECT_DOUBLE_EQ(r.start, 1767163200.5) << row.name;
    EXPECT_DOUBLE_EQ(r.wall, 2.25) << row.name;
    const std::string key = case_key(s.file, c);
    EXPECT_EQ(r.out, case_file_name(key, ".out")) << row.name;
    EXPECT_EQ(r.err, *row.err ? case_file_name(key, ".err") : "") << row.name;
    const std::string err = harness::join(s.sweep, case_file_name(key, ".err"));
    EXPECT_EQ(harness::exists(err), *row.err != 0) << row.name;
    if (*row.err) {
      EXPECT_EQ(harness::read_file(err), row.err) << row.name;
    }

    ASSERT_TRUE(recorder->write(c, r)) << row.name;
    Record back;
    ASSERT_TRUE(read_record(s.sweep, key, back)) << row.name;
    EXPECT_EQ(record_text(back), record_text(r)) << row.name;
  }
}

// korva's error file: the case's only when it wrote to it, an earlier
// attempt's never kept, an empty one serving the next case unless its korva
// was stopped (it may have left a process that writes on), and none of them
// left once the recorder is done.
TEST(DiskRecorder, ErrorFilesOnlyWhenWritten) {
  Sweep s = sweep_of({"a.inp"});
  append_case(s.file, {Case{2, 0, "b"}, "b.inp"});
  const Case& a = s.file.cases[0];
  const Case& b = s.file.cases[1];
  const std::string a_err = harness::join(s.sweep, case_file_name(case_key(s.file, a), ".err"));
  const std::string b_err = harness::join(s.sweep, case_file_name(case_key(s.file, b), ".err"));
  {
    const auto recorder = disk_recorder(s.file, s.sweep, 0);
    AttemptStart start;
    const struct {
      const Case* c;
      const char* err;       // what korva wrote to its error stream
      bool stopped;          // the sweep interrupted it
      bool same_file;        // the error file is the one of the attempt before
    } attempts[] = {
        {&a, "", false, false},
        {&b, "Error: b\n", false, true},  // the empty one of a
        {&a, "Error: a\n", false, false},
        {&a, "", true, false},   // the earlier attempt's goes
        {&b, "", false, false},  // not the one of a stopped korva
    };
    std::string before;
    for (const auto& attempt : attempts) {
      ASSERT_TRUE(recorder->start(*attempt.c, start));
      EXPECT_EQ(start.err == before, attempt.same_file) << attempt.c->runid << " " << attempt.err;
      before = start.err;
      harness::write_file(start.err, attempt.err);
      AttemptEnd end = ended(0);
      end.korva.interrupted = attempt.stopped;
      const Record r = recorder->end(*attempt.c, end);
      const std::string& err = attempt.c == &a ? a_err : b_err;
      EXPECT_EQ(harness::exists(err), *attempt.err != 0) << attempt.c->runid << " " << attempt.err;
      EXPECT_EQ(r.err.empty(), *attempt.err == 0) << attempt.c->runid << " " << attempt.err;
      if (*attempt.err) {
        EXPECT_EQ(harness::read_file(err), attempt.err);
      }
    }
  }
  for (const std::string& name : harness::list_dir(s.sweep))
    EXPECT_TRUE(platform::is_directory(harness::join(s.sweep, name))) << name << " left in the sweep folder";
}

// korva's output file: a case's own in its subfolder, but for a case whose
// words send it to the run's log (/batch, /log), which gets a file of the
// recorder's own, as its error stream does: the case's output only when
// korva wrote to it (a log that could not be made), else serving the next
// such case; none of them left once the recorder is done.
TEST(DiskRecorder, OutputOfALoggedRunOnlyWhenWritten) {
  Sweep s = sweep_of({"a.inp", "/batch"});
  append_case(s.file, {Case{2, 0, "b"}, "b.inp /LOG"});
  append_case(s.file, {Case{3, 0, "c"}, "c.inp /ucost=batch"});
  const Case* cases[] = {&s.file.cases[0], &s.file.cases[1], &s.file.cases[2]};
  const auto out_of = [&](const Case& c) { return case_file_name(case_key(s.file, c), ".out"); };
  {
    const auto recorder = disk_recorder(s.file, s.sweep, 0);
    const struct {
      int c;
      const char* out;  // what korva wrote to its standard output
      bool own;         // to the case's own output file
      bool same_file;   // to the file of the attempt before
    } attempts[] = {
        {0, "", false, false},
        {1, "", false, true},             // the empty one of a
        {0, "Runid is a\n", false, true},  // the log could not be made
        {2, "Runid is c\n", true, false},  // batch is a value, not the option
        {1, "", false, false},            // a's went with its output
    };
    std::string before;
    for (const auto& attempt : attempts) {
      const Case& c = *cases[attempt.c];
      const std::string words = words_of(s.file, c);
      AttemptStart start;
      ASSERT_TRUE(recorder->start(c, start));
      const std::string named = harness::join(s.sweep, out_of(c));
      EXPECT_EQ(start.out == named, attempt.own) << words << ": " << start.out;
      EXPECT_EQ(start.out == before, attempt.same_file) << words << " " << attempt.out;
      before = start.out;
      harness::write_file(start.out, attempt.out);
      const Record r = recorder->end(c, ended(0));
      EXPECT_EQ(r.out, *attempt.out ? out_of(c) : "") << words << " " << attempt.out;
      EXPECT_EQ(harness::exists(named), *attempt.out != 0) << words << " " << attempt.out;
      if (*attempt.out) {
        EXPECT_EQ(harness::read_file(named), attempt.out);
      }
    }
  }
  for (const std::string& name : harness::list_dir(s.sweep))
    EXPECT_TRUE(platform::is_directory(harness::join(s.sweep, name))) << name << " left in the sweep folder";
}

// An attempt korva never began: the runner's reason, and nothing read.
TEST(DiskRecorder, RecordsAnAttemptNotStarted) {
  Sweep s = sweep_of({"case.inp"});
  harness::write_file(harness::join(s.dir, "case.sta"), "F - korinp=case\n");
  const auto recorder = disk_recorder(s.file, s.sweep, 0);
  AttemptEnd end;
  end.start_error = "cannot start korva: no such file";
  const Record r = recorder->end(s.file.cases[0], end);
  EXPECT_EQ(r.outcome, Outcome::not_started);
  EXPECT_EQ(r.exit_status, "");
  EXPECT_EQ(r.why, end.start_error);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace sweep
