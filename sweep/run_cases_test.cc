// The loop that runs a plan's cases, with a fake runner on a fake clock and
// a recorder in memory, so no file is touched: how many run at once, what an
// interrupt and a time limit do, retries and halts, and that each case's end
// is told once.
#include "sweep/run_cases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <limits>
#include <map>
#include <set>

#include "platform/child.h"

namespace sweep {
namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();

// How a fake case behaves: when it ends of its own accord, with what status,
// and how long it takes to stop when asked (kNever: it ignores the request).
struct Script {
  double runs = 1;
  int exit_status = 0;
  double stops_after = 1;
  bool starts = true;
  // The exit status of each attempt after the first, the last one for any
  // later; kFromOutside for an end by an interrupt that came from outside,
  // kNoStart for an attempt that cannot be started.
  std::vector<int> later = {};
};
constexpr int kFromOutside = -1000;
constexpr int kNoStart = -1001;

// How a child ended by an interrupt that the sweep did not pass on looks.
platform::ChildEnd ended_from_outside() {
  platform::ChildEnd end;
  end.started = true;
#ifdef _WIN32
  end.exit_status = int(0xC000013A);
#else
  end.signal = SIGTERM;
#endif
  return end;
}

class FakeRunner : public CaseRunner {
 public:
  std::map<int, Script> scripts;  // by case line; a case without one runs Script{}
  std::vector<std::pair<double, int>> interrupts;  // when each arrives, and which
  std::size_t most_at_once = 0;
  std::vector<std::string> events;  // "start L", "interrupt L", "terminate L", "kill L", "end L", at their times
  std::vector<double> event_times;
  std::map<int, std::vector<std::string>> words;  // by line: what korva was given, at its last start

  bool start(const Case& c, const AttemptStart& how, std::size_t& id, std::string* why) override {
    const Script script = scripts.count(c.line) ? scripts[c.line] : Script{};
    const std::size_t attempt = attempts_[c.line]++;
    const int status =
        attempt == 0 || script.later.empty() ? script.exit_status : script.later[std::min(attempt, script.later.size()) - 1];
    if (attempt == 0 ? !script.starts : status == kNoStart) {
      *why = "no such program";
      return false;
    }
    id = next_id_++;
    words[c.line] = how.words;
    running_[id] = Child{c.line, clock_ + script.runs, status, script.stops_after};
    most_at_once = std::max(most_at_once, running_.size());
    note("start", c.line);
    return true;
  }

  Waited wait(double seconds, std::size_t& id, CaseEnd& end) override {
    const double until = clock_ + seconds;
    auto first = running_.end();
    for (auto it = running_.begin(); it != running_.end(); ++it)
      if (first == running_.end() || it->second.ends_at < first->second.ends_at) first = it;
    const double interrupt_at = next_interrupt_ < interrupts.size() ? interrupts[next_interrupt_].first : kNever;
    if (interrupt_at <= until && (first == running_.end() || interrupt_at < first->second.ends_at)) {
      clock_ = std::max(clock_, interrupt_at);
      received_ = interrupts[next_interrupt_++].second;
      return Waited::interrupt;
    }
    if (first == running_.end() || first->second.ends_at > until) {
      clock_ = until;
      return Waited::time_up;
    }
    clock_ = std::max(clock_, first->second.ends_at);
    id = first->first;
    end = CaseEnd{};
    end.started = true;
    end.end.started = true;
    end.end.exit_status = first->second.exit_status;
    if (first->second.exit_status == kFromOutside) end.end = ended_from_outside();
    end.shown_status = platform::shown_status(end.end);
    note("end", first->second.line);
    ended_.push_back(id);
    return Waited::ended;
  }

  int interrupt_received() override { return received_; }

  // An interrupt due by now that no wait told of: one that came with a
  // case's end.
  bool interrupt_waiting() override {
    if (next_interrupt_ >= interrupts.size() || interrupts[next_interrupt_].first > clock_) return false;
    received_ = interrupts[next_interrupt_++].second;
    return true;
  }

  bool interrupt(std::size_t id, bool terminate) override {
    Child& child = running(id);
    note(terminate ? "terminate" : "interrupt", child.line);
    child.ends_at = std::min(child.ends_at, clock_ + child.stops_after);
    return true;
  }

  void kill(std::size_t id) override {
    Child& child = running(id);
    note("kill", child.line);
    child.ends_at = clock_;
  }

  void release(std::size_t id, bool) override {
    // Only an ended child is released, and only once.
    EXPECT_NE(std::find(ended_.begin(), ended_.end(), id), ended_.end());
    EXPECT_EQ(running_.erase(id), 1u);
  }

  double now() override { return clock_; }
  double time_now() override { return 1700000000 + clock_; }

  // The time of the event "what L", or -1.
  double time_of(const std::string& what) const {
    const auto at = std::find(events.begin(), events.end(), what);
    return at == events.end() ? -1 : event_times[std::size_t(at - events.begin())];
  }
  std::size_t count_of_kind(const std::string& kind) const {
    return std::size_t(std::count_if(events.begin(), events.end(),
                                     [&](const std::string& e) { return e.rfind(kind + " ", 0) == 0; }));
  }

 private:
  struct Child {
    int line = 0;
    double ends_at = 0;
    int exit_status = 0;
    double stops_after = 1;
  };
  Child& running(std::size_t id) {
    EXPECT_EQ(running_.count(id), 1u) << "no running child " << id;
    return running_[id];
  }
  void note(const char* what, int line) {
    events.push_back(std::string(what) + " " + std::to_string(line));
    event_times.push_back(clock_);
  }

  double clock_ = 0;
  std::map<int, std::size_t> attempts_;  // starts by line
  std::map<std::size_t, Child> running_;
  std::vector<std::size_t> ended_;
  std::size_t next_id_ = 0;
  std::size_t next_interrupt_ = 0;
  int received_ = 0;
};

// The disk of a sweep, in memory: what each case's run leaves (the letter
// its <runid>.sta begins with), the records written, and the attempts
// readied, each with a digest of its own.
class FakeRecorder : public CaseRecorder {
 public:
  explicit FakeRecorder(const CaseFile& file) : file_(file) {}

  std::map<std::string, char> status_letters;  // by runid
  std::set<int> no_folder;    // lines whose attempts cannot be readied
  std::set<int> unwritable;   // lines whose record cannot be written
  std::map<int, Record> written;  // by line
  std::map<int, std::size_t> readied;  // attempts, by line

  bool start(const Case& c, AttemptStart& start) override {
    start.words = split_words(words_of(file_, c));
    start.folder = file_.folders[c.folder].path;
    start.digest = "attempt " + std::to_string(++readied[c.line]);
    return no_folder.count(c.line) == 0;
  }

  Record end(const Case& c, const AttemptEnd& end) override {
    const auto letter = status_letters.find(c.runid);
    Classified left;
    left.outcome = outcome_of(end.korva, letter == status_letters.end() ? 0 : letter->second);
    if (end.korva.started) left.exit_status = std::to_string(end.korva.shown_status);
    Record record = attempt_record(file_, c, end, left, "", 0);
    // Nothing was written to the output files: dropped.
    record.out.clear();
    record.err.clear();
    return record;
  }

  std::vector<std::string> added;  // the cases a halved step added: runid, parameters and words
  bool add(AddedCase& a) override {
    added.push_back(a.c.runid + ": " + a.c.params + ": " + a.words);
    a.c.line = 100 + int(added.size());
    return true;
  }

  std::map<int, int> writes;  // by line
  bool write(const Case& c, const Record& record) override {
    // Again only with more attempts: a case that waits for the case a
    // halved step added is written as it waits, and as it ends.
    if (const auto at = written.find(c.line); at != written.end()) {
      EXPECT_GT(record.attempts.size(), at->second.attempts.size()) << "line " << c.line << " written twice";
    }
    ++writes[c.line];
    if (unwritable.count(c.line)) return false;
    written[c.line] = record;
    return true;
  }

 private:
  const CaseFile& file_;
};

// A case file of n cases, lines 1 to n, in a folder never touched, and the
// plan of all of them.
struct Study {
  CaseFile file;
  std::vector<std::size_t> plan;
  RunSettings settings;
};

Study study(int n, unsigned jobs) {
  Study s;
  s.file.path = "/s/study.txt";
  s.file.folders = {{"/s", "."}};
  for (int i = 1; i <= n; ++i) {
    append_case(s.file, {Case{i, 0, "r" + std::to_string(i)}, "r" + std::to_string(i)});
    s.plan.push_back(std::size_t(i - 1));
  }
  s.settings.sweep_dir = "/s/study.txt.sweep";
  s.settings.jobs = jobs;
  return s;
}

// Runs the study; the outcome of each line, which must be told once.
struct Ran {
  int interrupt = 0;
  std::string halted;
  std::map<int, Outcome> outcomes;
  std::map<int, double> walls;
  std::map<int, Record> records;
};

Ran run(Study& s, FakeRunner& runner, FakeRecorder& recorder, bool ticks = false) {
  Ran ran;
  std::size_t last_finished = 0;
  const CaseEnded on_end = [&](const Case& c, const Record& record, bool written, const RunProgress& progress) {
    EXPECT_EQ(written, recorder.unwritable.count(c.line) == 0) << c.line;
    EXPECT_EQ(ran.outcomes.count(c.line), 0u) << "line " << c.line << " told twice";
    EXPECT_EQ(record.line, c.line);
    EXPECT_EQ(progress.finished, ++last_finished);
    ran.outcomes[c.line] = record.outcome;
    ran.walls[c.line] = record.wall;
    ran.records[c.line] = record;
  };
  const RunEnd ended = run_cases(s.file, s.plan, s.settings, runner, recorder, on_end,
                                 ticks ? RunTick([](const RunProgress&) {}) : RunTick());
  ran.interrupt = ended.interrupt;
  ran.halted = ended.halted;
  return ran;
}

Ran run(Study& s, FakeRunner& runner, bool ticks = false) {
  FakeRecorder recorder(s.file);
  return run(s, runner, recorder, ticks);
}

TEST(RunCases, AtMostJobsAtOnceAndEveryCaseToldOnce) {
  for (const unsigned jobs : {1u, 3u, 10u}) {
    Study s = study(7, jobs);
    FakeRunner runner;
    for (int line = 1; line <= 7; ++line) runner.scripts[line] = Script{double(line % 3 + 1), line % 3};
    runner.scripts[5].starts = false;
    FakeRecorder recorder(s.file);
    const Ran ran = run(s, runner, recorder, jobs == 3);
    EXPECT_EQ(ran.interrupt, 0);
    EXPECT_EQ(runner.most_at_once, std::min(jobs, 6u)) << jobs;
    ASSERT_EQ(ran.outcomes.size(), 7u) << jobs;
    // Exit status 0 without a status file, 1 refused, 2 busy (korva's own).
    const Outcome by_status[] = {Outcome::no_status, Outcome::refused, Outcome::busy};
    for (const auto& [line, outcome] : ran.outcomes)
      EXPECT_EQ(outcome, line == 5 ? Outcome::not_started : by_status[line % 3]) << "line " << line;
    EXPECT_EQ(runner.count_of_kind("start"), 6u);
    EXPECT_EQ(runner.count_of_kind("end"), 6u);
    // Every record is written.
    for (const Case& c : s.file.cases) {
      ASSERT_EQ(recorder.written.count(c.line), 1u) << c.line;
      const Record& r = recorder.written.at(c.line);
      // The runner's reason for a case it could not start, korva's for the others.
      EXPECT_EQ(r.why == "no such program", c.line == 5) << c.line << ": " << r.why;
    }
  }
}

// Each attempt is readied once by the recorder: korva is given the words
// it split, and the record of the case keeps the digest of its last
// attempt's start, with every attempt.
TEST(RunCases, EachAttemptIsReadiedOnce) {
  Study s = study(1, 1);
  set_words(s.file, s.file.cases[0], join_words({"my input.inp", "/runid=r1"}));
  s.settings.retry.retries = 3;
  FakeRunner runner;
  runner.scripts[1] = Script{1, 2, 1, true, {2, 0}};  // busy twice, then done
  FakeRecorder recorder(s.file);
  recorder.status_letters["r1"] = 'F';
  const Ran ran = run(s, runner, recorder);
  EXPECT_EQ(runner.count_of_kind("start"), 3u);
  EXPECT_EQ(recorder.readied[1], 3u);
  EXPECT_EQ(runner.words[1], (std::vector<std::string>{"my input.inp", "/runid=r1"}));
  ASSERT_EQ(recorder.written.count(1), 1u);
  const Record& r = recorder.written.at(1);
  EXPECT_EQ(r.outcome, Outcome::done);
  EXPECT_EQ(r.digest, "attempt 3");
  ASSERT_EQ(r.attempts.size(), 3u);
  EXPECT_EQ(r.attempts[0].outcome, Outcome::busy);
  EXPECT_EQ(r.words, words_of(s.file, s.file.cases[0]));
}

// A case whose attempts the recorder cannot ready is not started, korva
// never runs for it, and it is retried as a case korva could not start is;
// one whose record cannot be written is told so. The other cases go on.
TEST(RunCases, WhatTheRecorderCannotDoStopsOnlyItsCase) {
  Study s = study(4, 2);
  s.settings.retry.retries = 1;
  FakeRunner runner;
  FakeRecorder recorder(s.file);
  recorder.no_folder = {2};
  recorder.unwritable = {3};
  const Ran ran = run(s, runner, recorder);
  EXPECT_EQ(runner.time_of("start 2"), -1);
  EXPECT_EQ(runner.count_of_kind("start"), 3u);
  EXPECT_EQ(recorder.readied[2], 2u);
  ASSERT_EQ(ran.outcomes.size(), 4u);
  EXPECT_EQ(ran.outcomes.at(2), Outcome::not_started);
  EXPECT_EQ(ran.records.at(2).attempts.size(), 2u);
  EXPECT_EQ(ran.outcomes.at(3), Outcome::no_status);
  EXPECT_EQ(recorder.written.count(3), 0u);
  for (const int line : {1, 2, 4}) EXPECT_EQ(recorder.written.count(line), 1u) << line;
}

TEST(RunCases, AnInterruptStopsNewStartsAndAnotherKills) {
  Study s = study(6, 2);
  FakeRunner runner;
  for (int line = 1; line <= 6; ++line) runner.scripts[line] = Script{10, 0, 1};
  runner.scripts[2].stops_after = kNever;  // ignores the interrupt
  runner.interrupts = {{5, SIGINT}, {7, SIGINT}};
  const Ran ran = run(s, runner);
  EXPECT_EQ(ran.interrupt, SIGINT);
  EXPECT_EQ(runner.count_of_kind("start"), 2u);
  EXPECT_EQ(runner.time_of("interrupt 1"), 5);
  EXPECT_EQ(runner.time_of("interrupt 2"), 5);
  EXPECT_EQ(runner.time_of("end 1"), 6);
  EXPECT_EQ(runner.time_of("kill 2"), 7);  // the second interrupt
  ASSERT_EQ(ran.outcomes.size(), 2u);
  EXPECT_EQ(ran.outcomes.at(1), Outcome::interrupted);
  EXPECT_EQ(ran.outcomes.at(2), Outcome::interrupted);
  EXPECT_EQ(ran.records.at(1).why, "interrupted by the sweep");
  EXPECT_EQ(ran.records.at(2).why, "interrupted by the sweep; ended 2 s later");
}

// An interrupt that arrives as a case ends (a scheduler's cancel reaches
// the engines and the sweep together) starts no case in the freed slot.
TEST(RunCases, AnInterruptWithAnEndStartsNothing) {
  Study s = study(3, 1);
  FakeRunner runner;
  for (int line = 1; line <= 3; ++line) runner.scripts[line] = Script{10, 0, 1};
  runner.interrupts = {{10, SIGTERM}};
  const Ran ran = run(s, runner);
  EXPECT_EQ(ran.interrupt, SIGTERM);
  EXPECT_EQ(runner.count_of_kind("start"), 1u);
  ASSERT_EQ(ran.outcomes.size(), 1u);
  EXPECT_EQ(ran.outcomes.at(1), Outcome::no_status);  // its own end's: the fake engine leaves no status
}

// Nor a case ended from outside just before the interrupt reaches the
// sweep (a scheduler's cancel reaching a case's engine first): for a
// moment after such an end nothing starts.
TEST(RunCases, AnInterruptJustAfterAnEndFromOutsideStartsNothing) {
  Study s = study(3, 1);
  FakeRunner runner;
  for (int line = 1; line <= 3; ++line) runner.scripts[line] = Script{10, 0, 1};
  runner.scripts[1].exit_status = kFromOutside;
  runner.interrupts = {{10.5, SIGTERM}};
  const Ran ran = run(s, runner);
  EXPECT_EQ(ran.interrupt, SIGTERM);
  EXPECT_EQ(runner.count_of_kind("start"), 1u);
}

// A case whose korva ended by an interrupt that the sweep did not pass on
// (its engine killed itself so, or someone ended that korva alone) is that
// case's outcome: retried as the list says, and the other cases go on.
TEST(RunCases, AnInterruptOfOneCaseIsItsOutcome) {
  const struct {
    const char* name;
    const char* retry_on;  // nullptr: the default list
    std::size_t attempts;
  } rows[] = {
      {"not retried", nullptr, 1},
      {"retried by default", nullptr, 3},
      {"not on the list", "failed", 1},
  };
  for (const auto& row : rows) {
    Study s = study(5, 1);
    s.settings.retry.retries = row.attempts - 1;
    s.settings.retry.first_wait = 5;
    std::string bad;
    if (row.retry_on) {
      s.settings.retry.retries = 2;
      ASSERT_TRUE(parse_retry_on(row.retry_on, s.settings.retry, bad)) << row.name;
    }
    FakeRunner runner;
    runner.scripts[1] = Script{1, kFromOutside, 1, true, {kFromOutside}};
    const Ran ran = run(s, runner);
    EXPECT_EQ(ran.interrupt, 0) << row.name;
    EXPECT_EQ(ran.halted, "") << row.name;
    EXPECT_EQ(runner.count_of_kind("start"), 4 + row.attempts) << row.name;
    ASSERT_EQ(ran.outcomes.size(), 5u) << row.name;
    const Record& hit = ran.records.at(1);
    EXPECT_EQ(hit.outcome, Outcome::interrupted) << row.name;
    EXPECT_EQ(hit.attempts.size(), row.attempts) << row.name;
    EXPECT_EQ(hit.why.rfind("korva ended with ", 0), 0u) << hit.why;
    EXPECT_NE(hit.why.find(", an interrupt that ksweep did not send"), std::string::npos) << hit.why;
    for (int line = 2; line <= 5; ++line) EXPECT_EQ(ran.outcomes.at(line), Outcome::no_status) << row.name;
  }
}

TEST(RunCases, TimeLimitTerminatesThenKillsAfterTheGrace) {
  Study s = study(3, 3);
  s.settings.timeout = 10;
  s.settings.grace = 4;
  FakeRunner runner;
  runner.scripts[1] = Script{3, 0, 1};       // ends in time
  runner.scripts[2] = Script{100, 0, 2};     // stops when asked
  runner.scripts[3] = Script{100, 0, kNever};  // must be killed
  const Ran ran = run(s, runner, true);
  EXPECT_EQ(ran.interrupt, 0);
  EXPECT_EQ(ran.outcomes.at(1), Outcome::no_status);
  EXPECT_EQ(ran.outcomes.at(2), Outcome::timed_out);
  EXPECT_EQ(ran.outcomes.at(3), Outcome::timed_out);
  EXPECT_EQ(runner.time_of("terminate 1"), -1);
  EXPECT_EQ(runner.time_of("terminate 2"), 10);
  EXPECT_EQ(runner.time_of("terminate 3"), 10);
  EXPECT_EQ(runner.time_of("kill 2"), -1);
  EXPECT_EQ(runner.time_of("kill 3"), 14);
  EXPECT_DOUBLE_EQ(ran.walls.at(2), 12);
  EXPECT_DOUBLE_EQ(ran.walls.at(3), 14);
  // The record says which: stopped when asked, or ended after the grace.
  EXPECT_EQ(ran.records.at(2).why, "timed out after 10 s");
  EXPECT_EQ(ran.records.at(3).why, "timed out after 10 s; ended 4 s later");
}

// Without a grace given, a case that will not stop is ended 10 s after its
// interrupt: after its time limit, and after an interrupt of the sweep.
TEST(RunCases, TheDefaultGraceIsTenSeconds) {
  Study s = study(2, 2);
  s.settings.timeout = 2;
  FakeRunner runner;
  runner.scripts[1] = Script{100, 0, kNever};
  runner.scripts[2] = Script{100, 0, kNever};
  runner.interrupts = {{1, SIGTERM}};
  const Ran ran = run(s, runner);
  EXPECT_EQ(ran.interrupt, SIGTERM);
  EXPECT_EQ(runner.time_of("terminate 1"), 1);
  EXPECT_EQ(runner.time_of("kill 1"), 11);
  EXPECT_EQ(runner.time_of("kill 2"), 11);
  EXPECT_EQ(ran.records.at(1).why, "interrupted by the sweep; ended 10 s later");

  Study timed = study(1, 1);
  timed.settings.timeout = 2;
  FakeRunner slow;
  slow.scripts[1] = Script{100, 0, kNever};
  const Ran late = run(timed, slow);
  EXPECT_EQ(slow.time_of("terminate 1"), 2);
  EXPECT_EQ(slow.time_of("kill 1"), 12);
  EXPECT_EQ(late.records.at(1).why, "timed out after 2 s; ended 10 s later");
}


// Each outcome against a retry list: how many attempts, and the outcome the
// case keeps. A case whose status line is F is done when korva ends with 0.
TEST(RunCases, RetriesByOutcome) {
  const struct {
    const char* name;
    Script script;
    const char* retry_on;  // nullptr: the default list
    bool finished;         // its status line is F
    std::size_t attempts;
    Outcome outcome;
  } rows[] = {
      {"busy once", {1, 2, 1, true, {0}}, nullptr, true, 2, Outcome::done},
      {"busy always", {1, 2, 1, true, {2}}, nullptr, false, 3, Outcome::busy},
      {"not started twice", {1, 3, 1, true, {3, 0}}, nullptr, true, 3, Outcome::done},
      {"korva not started once", {1, 0, 1, false, {0}}, nullptr, true, 2, Outcome::done},
      {"interrupted from outside", {1, kFromOutside, 1, true, {0}}, nullptr, true, 2, Outcome::done},
      {"refused", {1, 1, 1, true, {0}}, nullptr, true, 1, Outcome::refused},
      {"no status", {1, 0, 1, true, {0}}, nullptr, false, 1, Outcome::no_status},
      {"fatal", {1, 255, 1, true, {0}}, nullptr, false, 1, Outcome::fatal},
      {"timed out", {100, 0, 1, true, {}}, nullptr, false, 1, Outcome::timed_out},
      {"timed out, named", {100, 0, 1, true, {}}, "timed out", false, 3, Outcome::timed_out},
      {"refused, named", {1, 1, 1, true, {1, 0}}, "refused,failed", true, 3, Outcome::done},
      {"busy, not named", {1, 2, 1, true, {0}}, "failed", true, 1, Outcome::busy},
  };
  for (const auto& row : rows) {
    Study s = study(1, 1);
    s.settings.retry.retries = 2;
    s.settings.retry.first_wait = 5;
    s.settings.timeout = 10;
    std::string bad;
    if (row.retry_on) {
      ASSERT_TRUE(parse_retry_on(row.retry_on, s.settings.retry, bad)) << row.name;
    }
    FakeRecorder recorder(s.file);
    if (row.finished) recorder.status_letters["r1"] = 'F';
    FakeRunner runner;
    runner.scripts[1] = row.script;
    const Ran ran = run(s, runner, recorder);
    EXPECT_EQ(ran.interrupt, 0) << row.name;
    ASSERT_EQ(ran.records.count(1), 1u) << row.name;
    const Record& r = ran.records.at(1);
    EXPECT_EQ(r.outcome, row.outcome) << row.name;
    ASSERT_EQ(r.attempts.size(), row.attempts) << row.name;
    EXPECT_EQ(r.attempts.back().outcome, row.outcome) << row.name;
    // The record as written says the same.
    ASSERT_EQ(recorder.written.count(1), 1u) << row.name;
    EXPECT_EQ(recorder.written.at(1).attempts.size(), row.attempts) << row.name;
  }
}

// The waits double from the first, and a waiting case leaves its slot to
// the others: the attempts' starts as recorded.
TEST(RunCases, RetryWaitsDoubleAndHoldNoSlot) {
  Study s = study(2, 1);
  s.settings.retry.retries = 3;
  s.settings.retry.first_wait = 10;
  FakeRunner runner;
  runner.scripts[1] = Script{1, 2, 1, true, {2}};  // busy every time
  runner.scripts[2] = Script{4, 0};
  const Ran ran = run(s, runner);
  const Record& r = ran.records.at(1);
  ASSERT_EQ(r.attempts.size(), 4u);
  std::vector<long long> starts;
  for (const Attempt& a : r.attempts) starts.push_back(a.start - 1700000000);
  // Each ends 1 s after its start, then waits 10, 20, 40 s; line 2 ran
  // in the first wait.
  EXPECT_EQ(starts, (std::vector<long long>{0, 11, 32, 73}));
  EXPECT_EQ(runner.time_of("start 2"), 1);
  EXPECT_EQ(r.start - 1700000000, 73);
  for (const Attempt& a : r.attempts) EXPECT_EQ(a.why, "the runid was in use (exit status 2)");
}

// The first ten attempts all not started for one reason stop the sweep,
// retries or not; /halt=none runs everything; /halt=K stops after K cases.
TEST(RunCases, HaltRules) {
  const struct {
    const char* name;
    const char* halt;  // nullptr: none given
    std::size_t retries;
    int exit_status;
    std::size_t starts;
    bool halted;
  } rows[] = {
      {"automatic", nullptr, 0, 3, 10, true},
      {"automatic, counting attempts", nullptr, 3, 3, 10, true},
      {"automatic, not for failures", nullptr, 0, 1, 30, false},
      {"none", "none", 0, 3, 30, false},
      {"cases", "4", 0, 1, 4, true},
      {"percent", "10%", 1, 1, 3, true},
  };
  for (const auto& row : rows) {
    Study s = study(30, 1);
    s.settings.file_cases = 30;
    s.settings.retry.retries = row.retries;
    s.settings.retry.first_wait = 0;
    if (row.halt) {
      ASSERT_TRUE(parse_halt(row.halt, s.settings.halt)) << row.name;
    }
    FakeRunner runner;
    for (int line = 1; line <= 30; ++line) runner.scripts[line] = Script{1, row.exit_status};
    const Ran ran = run(s, runner);
    EXPECT_EQ(runner.count_of_kind("start"), row.starts) << row.name;
    EXPECT_EQ(!ran.halted.empty(), row.halted) << row.name << ": " << ran.halted;
    // Every case that started is told, a waiting one with its last outcome.
    std::size_t attempts = 0;
    for (const auto& [line, record] : ran.records) attempts += record.attempts.size();
    EXPECT_EQ(attempts, row.starts) << row.name;
  }
  Study s = study(12, 1);
  FakeRunner runner;
  for (int line = 1; line <= 12; ++line) runner.scripts[line] = Script{1, 3};
  EXPECT_EQ(run(s, runner).halted,
            "Stopped: the first 10 attempts to end all ended not started: korva could not start the engine (exit "
            "status 3)");
}

// An interrupt while a case waits for its next attempt: it keeps its last
// outcome, and nothing starts again.
TEST(RunCases, AnInterruptEndsTheWaits) {
  Study s = study(2, 2);
  s.settings.retry.retries = 5;
  FakeRunner runner;
  runner.scripts[1] = Script{1, 2, 1, true, {2}};
  runner.scripts[2] = Script{20, 0};
  runner.interrupts = {{5, SIGINT}};
  const Ran ran = run(s, runner);
  EXPECT_EQ(ran.interrupt, SIGINT);
  EXPECT_EQ(runner.count_of_kind("start"), 2u);
  EXPECT_EQ(ran.records.at(1).outcome, Outcome::busy);
  EXPECT_EQ(ran.records.at(1).attempts.size(), 1u);
  EXPECT_EQ(ran.outcomes.at(2), Outcome::interrupted);
}

// Cases that start from others run after them, chains side by side: a
// case waits for its start case however the file orders them (through the
// start case's retries too, holding no slot meanwhile), and is not run
// when that ended not done, nor are the cases down its chain.
TEST(RunCases, ChainsRunInOrderSideBySide) {
  // Chain a: lines 3 <- 1 <- 2 (its first case last in the file); chain b:
  // 4 <- 5 <- 6, whose 4 is busy once and then done; chain c: 7 <- 8 <- 9,
  // whose 8 fails.
  Study s = study(9, 3);
  const std::size_t none = sweep::kNoStart;
  const std::size_t starts[] = {2, 0, none, none, 3, 4, none, 6, 7};
  for (std::size_t i = 0; i < 9; ++i) s.file.cases[i].start = starts[i];
  s.settings.retry.retries = 1;
  s.settings.retry.first_wait = 5;
  FakeRunner runner;
  runner.scripts[4] = Script{1, 2, 1, true, {0}};
  FakeRecorder recorder(s.file);
  for (int line = 1; line <= 9; ++line) recorder.status_letters["r" + std::to_string(line)] = line == 8 ? '3' : 'F';
  const Ran ran = run(s, runner, recorder);
  for (const auto& [line, outcome] : ran.outcomes)
    EXPECT_EQ(outcome, line == 8 ? Outcome::failed : line == 9 ? Outcome::not_run : Outcome::done) << line;
  EXPECT_EQ(ran.outcomes.size(), 9u);
  EXPECT_EQ(runner.count_of_kind("start"), 9u);  // 4 twice, 9 never
  EXPECT_EQ(recorder.written.at(9).why, "its start case r8 is not done (failed)");
  const std::pair<int, int> after[] = {{1, 3}, {2, 1}, {5, 4}, {6, 5}, {8, 7}};  // line, its start's
  for (const auto& [later, earlier] : after) {
    const std::string start = "start " + std::to_string(later), end = "end " + std::to_string(earlier);
    EXPECT_GE(runner.time_of(start), runner.time_of(end)) << later;
    // Only the start case's last end counts.
    EXPECT_EQ(std::find(std::find(runner.events.begin(), runner.events.end(), start), runner.events.end(), end),
              runner.events.end())
        << later;
  }
  // The first cases of the three chains at once, and b's retry beside a's
  // and c's next cases.
  EXPECT_EQ(runner.time_of("start 3"), 0);
  EXPECT_EQ(runner.time_of("start 4"), 0);
  EXPECT_EQ(runner.time_of("start 7"), 0);
  EXPECT_EQ(runner.most_at_once, 3u);
}

// A failed step of a chain that halves: the loop adds a case halfway
// between the failed case and its start (through the recorder and the
// settings' add_case), runs it from that start, and the failed case again
// from it; up to the halvings a step has, after which it stays failed.
TEST(RunCases, AHalvedStepAddsCasesHalfway) {
  // A task writes no record of a case until its end: the queue tells it
  // running meanwhile.
  for (const bool record_waits : {true, false}) {
    Study s = study(2, 2);
    s.file.chain = ChainRule{1, "T", false, 2, "/s/t.inp"};
    s.file.cases[0].params = "T=300";
    s.file.cases[1].params = "T=400";
    set_words(s.file, s.file.cases[1], "r2 r1 r2");
    s.file.cases[1].start = 0;
    s.settings.add_case = [&](AddedCase&& added) { return append_case(s.file, std::move(added)); };
    s.settings.record_waits = record_waits;
    FakeRunner runner;
    FakeRecorder recorder(s.file);
    for (const char* runid : {"r1", "r2h1", "r2h2"}) recorder.status_letters[runid] = 'F';
    recorder.status_letters["r2"] = '3';
    const Ran ran = run(s, runner, recorder);
    EXPECT_EQ(recorder.added, (std::vector<std::string>{"r2h1: T=350: r2h1 r1 r2h1", "r2h2: T=375: r2h2 r2h1 r2h2"}));
    EXPECT_EQ(ran.outcomes, (std::map<int, Outcome>{{1, Outcome::done}, {2, Outcome::failed}, {101, Outcome::done},
                                                    {102, Outcome::done}}));
    EXPECT_EQ(ran.records.at(2).attempts.size(), 3u);
    EXPECT_EQ(ran.records.at(2).from, "r2h2");
    // Written as it waited for each added case, then at its end.
    EXPECT_EQ(recorder.writes.at(2), record_waits ? 3 : 1);
    EXPECT_EQ(runner.words[2], (std::vector<std::string>{"r2", "r2h2", "r2"}));
    EXPECT_EQ(runner.events, (std::vector<std::string>{"start 1", "end 1", "start 2", "end 2", "start 101", "end 101",
                                                       "start 2", "end 2", "start 102", "end 102", "start 2", "end 2"}));
  }
}

}  // namespace
}  // namespace sweep
