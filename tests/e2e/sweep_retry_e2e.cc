// ksweep's retries, the why of every case that is not done, show, and the
// stop of a sweep that nothing can make succeed, against the stand-ins.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "sweep/file_text.h"
#include "sweep/record.h"
#include "tests/harness/site.h"
#include "tests/harness/sweep_study.h"

namespace {

using harness::join;
using sweep_study::Row;

constexpr const char* kFailing = "cod KORCOD=8\\n";

bool has_text(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class SweepRetry : public sweep_study::SweepSite {
 protected:
  // The record of the case runid in the run folder of the case file.
  sweep::Record record(const std::string& case_file, const std::string& runid) const {
    sweep::Record r;
    EXPECT_TRUE(sweep::read_record(in_run(case_file + ".sweep"), sweep::case_key(".", runid), r)) << runid;
    return r;
  }
};

// The done-when scenario: a case file whose cases end in each way, the
// transient ones retried by default; every case that is not done says why
// in status (table and tab-separated) and in the run's summary.
TEST_F(SweepRetry, EachWayOfFailingEndsWithItsAttemptsAndWhy) {
  inputs(".", {{"held", {harness::kFinished}},
               {"mend", {"remove held.lck", harness::kFinished}},
               {"crash", {"crash"}},
               {"slow", {"sleep 60000"}},
               {"fails", {kFailing}}});
  // Busy once: the next case, which runs while held waits, removes the lock.
  put("held.lck", sweep_study::live_lock_line());
  put("cases.txt", "korva held\nkorva mend\nkorva crash\nkorva slow\nkorva fails\nkorva missing\n");
  const harness::ProcessResult r =
      ksweep({"run", "cases.txt", "/jobs=1", "/timeout=3", "/retries=2", "/retry-wait=1"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;

  const std::map<std::string, Row> rows = status("cases.txt");
  const struct {
    const char* runid;
    const char* outcome;
    const char* attempts;
    const char* why;  // its beginning
  } expected[] = {
      {"held", "done", "2", ""},
      {"mend", "done", "1", ""},
      {"crash", "failed", "1", "korva: the engine ended with "},
      {"slow", "timed out", "1", "timed out after 3 s"},
      {"fails", "failed", "1", "status 3: completion code 8 is an error code (no run type given)"},
      {"missing", "refused", "1", "Sorry, missing.inp not found."},
  };
  for (const auto& e : expected) {
    const Row& row = rows.at(std::string("./") + e.runid);
    EXPECT_EQ(row.at("outcome"), e.outcome) << e.runid;
    EXPECT_EQ(row.at("attempts"), e.attempts) << e.runid;
    EXPECT_EQ(row.at("why").rfind(e.why, 0), 0u) << e.runid << ": " << row.at("why");
    if (std::string(e.why).empty()) {
      EXPECT_EQ(row.at("why"), "") << e.runid;
    }
  }
  // The crash's why goes on with what its code means for the status line.
  EXPECT_TRUE(has_text(rows.at("./crash").at("why"), "\\nstatus 3: completion code 32")) << rows.at("./crash").at("why");
  const sweep::Record held = record("cases.txt", "held");
  ASSERT_EQ(held.attempts.size(), 2u);
  EXPECT_EQ(held.attempts[0].outcome, sweep::Outcome::busy);
  EXPECT_EQ(held.attempts[0].why.rfind("Error: runid held is in use by process ", 0), 0u) << held.attempts[0].why;

  // The table of status /failed and the run's summary: a why for each.
  const harness::ProcessResult failed = ksweep({"status", "cases.txt", "/failed"});
  const std::vector<std::string> lines = harness::lines_of(failed.out);
  ASSERT_EQ(lines.size(), 6u) << failed.out;
  EXPECT_EQ(lines[0].rfind("line  folder  runid    outcome    code  attempts  why", 0), 0u) << lines[0];
  EXPECT_TRUE(has_text(lines[3], "   5  .       fails    failed     8     1         status 3: completion code 8"))
      << failed.out;
  for (std::size_t i = 1; i < 5; ++i) EXPECT_NE(lines[i].substr(lines[i].size() - 3), "  -") << lines[i];
  EXPECT_EQ(lines[5], "6 cases: 2 done, 2 failed, 1 refused, 1 timed out");
  EXPECT_TRUE(has_text(r.out, "timed out after 3 s")) << r.out;
  EXPECT_TRUE(has_text(r.out, "status 3: completion code 8 is an error code")) << r.out;
}

// Outcomes of the case's own are retried when named: each stand-in mode
// fails its first attempts and then finishes. A busy case is not retried
// when the list leaves busy out.
TEST_F(SweepRetry, RetryOnRunsNamedOutcomesAgain) {
  inputs(".", {{"crash1", {"count crash1.n", "upto 1 crash", harness::kFinished}},
               {"slow1", {"count slow1.n", "upto 1 sleep 60000", harness::kFinished}},
               {"fail2", {"count fail2.n", harness::kFinished, std::string("upto 2 ") + kFailing}},
               {"busy", {harness::kFinished}}});
  put("busy.lck", sweep_study::live_lock_line());
  put("cases.txt", "korva crash1\nkorva slow1\nkorva fail2\nkorva busy\n");
  const harness::ProcessResult r = ksweep(
      {"run", "cases.txt", "/timeout=3", "/retries=2", "/retry-wait=0", "/retry-on=failed,timed-out"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  const std::map<std::string, Row> rows = status("cases.txt");
  const struct {
    const char* runid;
    const char* outcome;
    std::size_t attempts;
    sweep::Outcome first;
  } expected[] = {
      {"crash1", "done", 2, sweep::Outcome::failed},
      {"slow1", "done", 2, sweep::Outcome::timed_out},
      {"fail2", "done", 3, sweep::Outcome::failed},
      {"busy", "busy", 1, sweep::Outcome::busy},
  };
  for (const auto& e : expected) {
    EXPECT_EQ(rows.at(std::string("./") + e.runid).at("outcome"), e.outcome) << e.runid;
    const sweep::Record rec = record("cases.txt", e.runid);
    ASSERT_EQ(rec.attempts.size(), e.attempts) << e.runid;
    EXPECT_EQ(rec.attempts[0].outcome, e.first) << e.runid;
  }
  EXPECT_EQ(ksweep({"run", "cases.txt", "/retry-on=failed,done"}).status, 1);
}

// An engine that cannot be started twice, and then can (the cleanup agent
// mends it after its second run): the waits between the attempts grow, as
// their recorded starts show, and show prints the case whole.
TEST_F(SweepRetry, WaitsGrowAndShowTellsEveryAttempt) {
  inputs(".", {{"late", {"print engine ran\\n", harness::kFinished}}});
  harness::write_file(engine(), "not a program\n");
  put("cases.txt", "# one case\nkorva late getridof /log\n");
  const harness::EnvChanges mend{{"STANDIN_MEND", engine()}, {"STANDIN_MEND_AFTER", "2"}};
  const harness::ProcessResult r = ksweep({"run", "cases.txt", "/retries=3", "/retry-wait=1"}, mend);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const sweep::Record rec = record("cases.txt", "late");
  EXPECT_EQ(rec.outcome, sweep::Outcome::done);
  ASSERT_EQ(rec.attempts.size(), 3u);
  EXPECT_EQ(rec.attempts[0].outcome, sweep::Outcome::not_started);
  EXPECT_EQ(rec.attempts[1].outcome, sweep::Outcome::not_started);
  EXPECT_EQ(rec.attempts[0].why.rfind("korva: cannot start ", 0), 0u) << rec.attempts[0].why;
  // One second after the first attempt, then two: whole seconds at least.
  EXPECT_GE(rec.attempts[1].start - rec.attempts[0].start, 1);
  EXPECT_GE(rec.attempts[2].start - rec.attempts[1].start, 2);
  EXPECT_EQ(status("cases.txt").at("./late").at("attempts"), "3");

  const harness::ProcessResult shown = ksweep({"show", "cases.txt", "late"});
  EXPECT_EQ(shown.status, 0) << shown.err;
  for (const char* part : {"line 2: korva late getridof /log\n", "folder: .\n", "outcome: done, after 3 attempts\n",
                           "attempt 1: not started, started ", "\n    korva: cannot start ",
                           "attempt 2: not started, started ", "attempt 3: done, started ",
                           "late.sta:\n    F - korinp=late\n", "late.log", "    Runid is late\n"})
    EXPECT_TRUE(has_text(shown.out, harness::text_mode(part))) << part << "\n" << shown.out;
  // korva wrote nothing on its output (/log) or error: no empty file is kept to show.
  EXPECT_FALSE(has_text(shown.out, "korva's output ")) << shown.out;
  EXPECT_FALSE(has_text(shown.out, "korva's error ")) << shown.out;
  EXPECT_EQ(ksweep({"show", "cases.txt", "2"}).out, shown.out);
  const harness::ProcessResult none = ksweep({"show", "cases.txt", "1"});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(harness::lines_of(none.err), std::vector<std::string>{"Error: line 1 of cases.txt is no korva line"});
}

// No engine in the installation: the sweep stops once its first ten
// attempts have ended not started for one reason, retries or not, and says
// why, as the cases it never reached do; /halt=none runs every case, and
// the summary tells the shared reason once.
TEST_F(SweepRetry, ABrokenInstallationStopsTheSweep) {
  reinstall({.engine = false, .agent = true, .help = true, .script = true});
  std::string text;
  for (int i = 0; i < 30; ++i) {
    inputs(".", {{"b" + std::to_string(i), {harness::kFinished}}});
    text += "korva b" + std::to_string(i) + "\n";
  }
  put("cases.txt", text);
  for (const char* retries : {"/retries=0", "/retries=3"}) {
    const harness::ProcessResult r = ksweep({"run", "cases.txt", "/all", "/jobs=2", retries, "/retry-wait=0"});
    EXPECT_EQ(r.status, 1) << retries;
    const std::vector<std::string> lines = harness::lines_of(r.out);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().rfind("Stopped: the first 10 attempts to end all ended not started: korva: cannot start ",
                                 0),
              0u)
        << r.out;
    std::size_t attempts = 0, cases = 0;
    for (const auto& [name, row] : status("cases.txt")) {
      if (row.at("outcome") == "not run") {
        EXPECT_EQ(sweep::unescape_value(row.at("why")), "the sweep stopped: " + lines.back().substr(9)) << name;
        continue;
      }
      ++cases;
      attempts += std::stoul(row.at("attempts"));
    }
    // The running attempt finishes after the tenth.
    EXPECT_GE(attempts, 10u) << retries;
    EXPECT_LE(attempts, 11u) << retries;
    EXPECT_LE(cases, std::string(retries) == "/retries=0" ? 11u : 4u) << retries;
    harness::remove_tree(in_run("cases.txt.sweep"));
  }
  const harness::ProcessResult all = ksweep({"run", "cases.txt", "/jobs=4", "/halt=none"});
  EXPECT_EQ(all.status, 1);
  EXPECT_FALSE(has_text(all.out, "Stopped")) << all.out;
  const std::vector<std::string> lines = harness::lines_of(all.out);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2].rfind("30 cases: korva: cannot start ", 0), 0u) << all.out;
  EXPECT_EQ(lines.back(), "30 cases: 30 not started");
}

}  // namespace
