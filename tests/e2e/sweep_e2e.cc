// ksweep against the stand-in engine: the pool, each outcome, resuming,
// interrupts, and odd names on their way to korva.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "sweep/file_text.h"
#include "tests/harness/site.h"
#include "tests/harness/sweep_study.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using harness::join;

using sweep_study::Background;
using sweep_study::lock_held;
using sweep_study::Row;

using Sweep = sweep_study::SweepSite;

constexpr const char* kFailing = "cod KORCOD=8\\n";

// The done-when scenario: 200 cases in 4 folders, every seventh failing;
// a second run starts no engine for the done ones, and a changed line runs
// again.
TEST_F(Sweep, RunsResumesAndListsTheFailedOnes) {
  std::string text = "# a study\n";
  std::set<std::string> failing;
  for (int f = 0; f < 4; ++f) {
    const std::string folder = "f" + std::to_string(f);
    text += f == 0 ? "cd f0\n" : "cd ../" + folder + "\n";
    for (int i = 0; i < 50; ++i) {
      const std::string runid = "c" + std::to_string(f * 50 + i);
      const bool fails = (f * 50 + i) % 7 == 3;
      if (fails) failing.insert(folder + "/" + runid);
      inputs(folder, {{runid, {"stamp " + runid + ".ran", fails ? kFailing : harness::kFinished}}});
      text += "korva " + runid + (i % 2 ? " /batch" : "") + "\n";
    }
  }
  put("study.txt", text);

  const harness::ProcessResult first = ksweep({"run", "study.txt", "/jobs=4"});
  EXPECT_EQ(first.status, 1) << first.err;
  EXPECT_NE(first.out.find("200 cases: " + std::to_string(200 - failing.size()) + " done, " +
                           std::to_string(failing.size()) + " failed"),
            std::string::npos)
      << first.out;
  std::map<std::string, Row> rows = status("study.txt");
  ASSERT_EQ(rows.size(), 200u);
  for (const auto& [name, row] : rows) {
    EXPECT_EQ(row.at("outcome"), failing.count(name) ? "failed" : "done") << name << " " << row.at("why");
    EXPECT_EQ(row.at("code"), failing.count(name) ? "8" : "1") << name;
  }

  std::set<std::string> listed;
  for (const auto& [name, row] : status("study.txt", {"/failed"})) listed.insert(name);
  EXPECT_EQ(listed, failing);
  const std::vector<std::string> again = harness::lines_of(ksweep({"status", "study.txt", "/casefile"}).out);
  EXPECT_EQ(std::count_if(again.begin(), again.end(), [](const std::string& l) { return l.rfind("korva ", 0) == 0; }),
            long(failing.size()));

  // Between the runs: the stamps go, and one done line changes.
  for (int f = 0; f < 4; ++f)
    for (int i = 0; i < 50; ++i)
      std::remove(join(in_run("f" + std::to_string(f)), "c" + std::to_string(f * 50 + i) + ".ran").c_str());
  const std::size_t at = text.find("korva c0\n");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 9, "korva c0 /log\n");
  put("study.txt", text);

  const harness::ProcessResult second = ksweep({"run", "study.txt"});
  EXPECT_EQ(second.status, 1) << second.err;
  for (int f = 0; f < 4; ++f) {
    for (int i = 0; i < 50; ++i) {
      const std::string folder = "f" + std::to_string(f), runid = "c" + std::to_string(f * 50 + i);
      const bool ran = harness::exists(join(in_run(folder), runid + ".ran"));
      EXPECT_EQ(ran, failing.count(folder + "/" + runid) == 1 || runid == "c0") << runid;
    }
  }
  EXPECT_EQ(status("study.txt").at("f0/c0").at("words"), "c0 /log");
}

// The sweep folder: each case's record in the subfolder named by its key's
// last three hex digits (of 1024), its output and error beside it only when
// they are not empty, and the record naming only those. A sweep folder of
// the older flat layout still reads, and a case run again is recorded in
// the new one.
TEST_F(Sweep, SweepFolderLayout) {
  std::string text;
  for (int i = 0; i < 30; ++i) {
    const std::string runid = "c" + std::to_string(i);
    std::vector<std::string> directives{harness::kFinished};
    if (i % 5 == 2) directives.push_back("eprint complained " + runid);
    inputs(".", {{runid, directives}});
    // /batch sends korva's own output to its log.
    text += "korva " + runid + (i % 3 == 1 ? "" : " /batch") + "\n";
  }
  put("study.txt", text);
  ASSERT_EQ(ksweep({"run", "study.txt"}).status, 0);

  const std::string sweep = in_run("study.txt.sweep");
  const std::string s(1, platform::kNativeSeparator);
  std::map<std::string, std::string> found;  // file name -> its subfolder
  std::set<std::string> folders;
  for (const std::string& folder : harness::list_dir(sweep)) {
    ASSERT_TRUE(platform::is_directory(join(sweep, folder))) << "a file in the sweep folder itself: " << folder;
    ASSERT_EQ(folder.size(), 3u) << folder;
    folders.insert(folder);
    for (const std::string& name : harness::list_dir(join(sweep, folder))) {
      EXPECT_NE(harness::read_file(join(join(sweep, folder), name)), "") << "an empty file: " << name;
      const std::string key = name.substr(0, name.rfind('.'));
      EXPECT_EQ(std::stoul(key.substr(key.size() - 3), nullptr, 16) % 1024, std::stoul(folder, nullptr, 16)) << name;
      found[name] = folder;
    }
  }
  EXPECT_GT(folders.size(), 10u);
  const std::map<std::string, Row> rows = status("study.txt");
  ASSERT_EQ(rows.size(), 30u);
  std::size_t files = 0;
  for (int i = 0; i < 30; ++i) {
    const std::string runid = "c" + std::to_string(i);
    const Row& row = rows.at("./" + runid);
    EXPECT_EQ(row.at("outcome"), "done") << runid;
    const struct {
      const char* field;
      bool kept;
      std::string says;
    } outputs[] = {{"out", i % 3 == 1, "Runid is " + runid}, {"err", i % 5 == 2, "complained " + runid}};
    for (const auto& o : outputs) {
      std::string name = row.at(o.field);
      if (!o.kept) {
        EXPECT_EQ(name, "") << runid << " " << o.field;
        continue;
      }
      // A backslash of the name is written doubled.
      for (std::size_t at = 0; (at = name.find("\\\\", at)) != std::string::npos; ++at) name.erase(at, 1);
      ASSERT_GT(name.size(), 4u) << runid;
      EXPECT_NE(harness::read_file(join(sweep, name)).find(o.says), std::string::npos) << runid;
      ++files;
    }
  }
  // The records and the kept outputs, nothing else.
  EXPECT_EQ(found.size(), 30 + files);

  // The older layout: every file in the sweep folder itself, named by the
  // key alone in the record.
  for (const auto& [name, folder] : found) {
    std::string bytes = harness::read_file(join(join(sweep, folder), name));
    const std::string written = folder + (s == "\\" ? "\\\\" : s);  // as a record escapes it
    for (std::size_t at; (at = bytes.find(written)) != std::string::npos;) bytes.erase(at, written.size());
    harness::write_file(join(sweep, name), bytes);
  }
  for (const std::string& folder : folders) harness::remove_tree(join(sweep, folder));
  std::map<std::string, Row> old = status("study.txt");
  ASSERT_EQ(old.size(), 30u);
  for (const auto& [name, row] : old) EXPECT_EQ(row.at("outcome"), "done") << name;
  EXPECT_EQ(found.count(old.at("./c1").at("out")), 1u) << old.at("./c1").at("out");

  const std::size_t at = text.find("korva c5 /batch\n");
  text.replace(at, 16, "korva c5 /batch /log\n");
  put("study.txt", text);
  const harness::ProcessResult again = ksweep({"run", "study.txt"});
  EXPECT_EQ(again.status, 0) << again.out << again.err;
  EXPECT_NE(again.out.find("29 of 30 cases done before, 1 to run"), std::string::npos) << again.out;
  const Row c5 = status("study.txt").at("./c5");
  EXPECT_EQ(c5.at("words"), "c5 /batch /log");
  EXPECT_EQ(c5.at("outcome"), "done");
  std::vector<std::string> recorded;
  for (const std::string& name : harness::list_dir(sweep))
    if (platform::is_directory(join(sweep, name)))
      for (const std::string& inner : harness::list_dir(join(sweep, name))) recorded.push_back(inner);
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].rfind("c5-", 0), 0u) << recorded[0];
}

// The stand-ins stamp their start and end: never more than N at once, and
// N reached.
TEST_F(Sweep, NeverRunsMoreThanJobsAtOnce) {
  std::string text;
  for (int i = 0; i < 12; ++i) {
    const std::string runid = "p" + std::to_string(i);
    inputs(".", {{runid, {"stamp " + runid + ".start", "sleep 400", "stamp " + runid + ".end", harness::kFinished}}});
    text += "korva " + runid + "\n";
  }
  put("pool.txt", text);
  const harness::ProcessResult r = ksweep({"run", "pool.txt", "/jobs=3"});
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  std::vector<std::pair<long long, int>> events;  // time, +1 start / -1 end
  for (int i = 0; i < 12; ++i) {
    const std::string runid = "p" + std::to_string(i);
    events.push_back({std::stoll(read(runid + ".start")), 1});
    events.push_back({std::stoll(read(runid + ".end")), -1});
  }
  std::sort(events.begin(), events.end());  // an end before a start at the same time
  int running = 0, most = 0;
  for (const auto& event : events) most = std::max(most, running += event.second);
  EXPECT_EQ(most, 3);
}

// Each outcome from what the stand-in engine did or what korva found.
TEST_F(Sweep, RecordsEachOutcome) {
  inputs(".", {{"done", {harness::kFinished}},
               {"failed", {kFailing}},
               {"nostatus", {"cod KORCOD=5\\n"}},
               {"noresult", {"remove noresult.cod"}},
               {"crash", {"crash"}},
               {"slow", {"sleep 60000"}},
               {"busy", {harness::kFinished}}});
  put("busy.lck", sweep_study::live_lock_line());
  put("cases.txt",
                      "korva done\nkorva failed\nkorva nostatus\nkorva noresult\nkorva crash\n"
                      "korva missing\nkorva slow\nkorva busy\n");
  const harness::ProcessResult r = ksweep({"run", "cases.txt", "/timeout=2"});
  EXPECT_EQ(r.status, 1);
  const std::map<std::string, Row> rows = status("cases.txt");
  const struct {
    const char* runid;
    const char* outcome;
    const char* code;
  } expected[] = {
      {"done", "done", "1"},           {"failed", "failed", "8"},     {"nostatus", "no status", "5"},
      {"noresult", "no result", ""},   {"crash", "failed", "32"},     {"missing", "refused", ""},
      {"slow", "timed out", nullptr},  {"busy", "busy", ""},
  };
  for (const auto& e : expected) {
    const Row& row = rows.at(std::string("./") + e.runid);
    EXPECT_EQ(row.at("outcome"), e.outcome) << e.runid;
    if (e.code) {
      EXPECT_EQ(row.at("code"), e.code) << e.runid;
    }
  }
  // The timed-out run left nothing running.
  EXPECT_FALSE(lock_held(in_run("slow.lck")));
  // The table of the run lists what did not succeed, by line.
  EXPECT_NE(r.out.find("   7  .       slow      timed out"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("  done  "), std::string::npos) << r.out;
}

// Outcomes of the installation rather than the case.
TEST_F(Sweep, NotStartedAndFatal) {
  inputs(".", {{"a", {harness::kFinished}}});
  put("cases.txt", "korva a\n");
  // An engine that is no program.
  harness::write_file(engine(), "not a program\n");
  ksweep({"run", "cases.txt"});
  EXPECT_EQ(status("cases.txt").at("./a").at("outcome"), "not started");
  harness::clear_registry();
  const harness::ProcessResult r = ksweep({"run", "cases.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(status("cases.txt").at("./a").at("outcome"), "fatal");
}

// Names that a command interpreter would act on reach korva unchanged.
TEST_F(Sweep, OddNamesReachKorvaUnchanged) {
  const std::string folder = "odd & %dir% $(x)";
  const std::string input = "in put &%x%$(y)";
  const std::string runid = "r &%PATH%$(touch canary)";
  inputs(folder, {{input, {harness::kFinished}}});
  put("odd.txt", "cd \"" + folder + "\"\nkorva \"" + input + "\" \"" + runid +
                                               "\" \"/qsub=a\\\"b c\"\n");
  const harness::ProcessResult r = ksweep({"run", "odd.txt"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  const std::string dir = in_run(folder);
  EXPECT_EQ(harness::read_file(join(dir, runid + ".cmd")),
            harness::text_mode("set korcmd=korva0 \"" + input + "\" \"" + runid + "\" \"/qsub=a\"b c\"\n"));
  EXPECT_EQ(harness::read_file(join(dir, runid + ".sta")).substr(0, 1), "F");
  EXPECT_FALSE(harness::exists(join(dir, "canary")));
  EXPECT_FALSE(has("canary"));
}

// The tables of status and of run's close pad their columns by the
// characters shown, not by bytes: a folder of non-ASCII letters keeps the
// columns after it in line. The name is UTF-8, 13 characters on posix. The
// Windows build runs under Wine with no console, where output is shown in
// the ANSI code page (1252), a byte a character: the same bytes read
// "KÃ¤se & Brot\Ã¼", 15 characters.
TEST_F(Sweep, TablesLineUpAfterNonAsciiNames) {
  const std::string s(1, platform::kNativeSeparator);
  const std::string folder = "K\xc3\xa4se & Brot" + s + "\xc3\xbc";
  const std::size_t shown = platform::kNativeSeparator == '/' ? 13 : 15;
  inputs(".", {{"bb", {kFailing}}});
  inputs(folder, {{"a", {kFailing}}});
  put("study.txt", "korva bb\ncd \"" + folder + "\"\nkorva a\n");
  // Every line begins so, whatever the width of its why.
  const std::vector<std::string> expected{
      "line  folder" + std::string(shown - 6, ' ') + "  runid  outcome  code  attempts  why",
      "   1  ." + std::string(shown - 1, ' ') + "  bb     failed   8     1         ",
      "   3  " + folder + "  a      failed   8     1         "};
  const auto lined_up = [&](const std::string& out, std::size_t first) {
    const std::vector<std::string> lines = harness::lines_of(out);
    if (lines.size() < first + 3) return testing::AssertionFailure() << out;
    for (std::size_t i = 0; i < 3; ++i)
      if (lines[first + i].rfind(expected[i], 0) != 0) return testing::AssertionFailure() << out;
    return testing::AssertionSuccess();
  };
  const harness::ProcessResult run = ksweep({"run", "study.txt"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_TRUE(lined_up(run.out, harness::lines_of(run.out).size() - 4));
  EXPECT_TRUE(lined_up(ksweep({"status", "study.txt"}).out, 0));
}

// A case file that cannot be read is refused with the system's reason, by
// every command that reads one.
TEST_F(Sweep, ACaseFileThatCannotBeReadSaysWhy) {
  harness::make_dir(in_run("folder.txt"));
  const std::string nowhere = join("nowhere", "s.txt");
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"run", "none.txt"}, "Error: cannot read the case file none.txt: No such file or directory"},
      {{"run", nowhere}, "Error: cannot read the case file " + nowhere + ": No such file or directory"},
      {{"run", "folder.txt"}, "Error: cannot read the case file folder.txt: Is a directory"},
      {{"status", "folder.txt"}, "Error: cannot read the case file folder.txt: Is a directory"},
      {{"show", "none.txt", "1"}, "Error: cannot read the case file none.txt: No such file or directory"},
      {{"report", "none.txt"}, "Error: cannot read the case file none.txt: No such file or directory"},
      {{"table", "folder.txt"}, "Error: cannot read the case file folder.txt: Is a directory"},
  };
  for (const auto& c : cases) {
    const harness::ProcessResult r = ksweep(c.args);
    EXPECT_EQ(r.status, 1) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(r.out, "") << c.args[0];
    EXPECT_EQ(r.err, harness::text_mode(c.err + "\n")) << c.args[0] << " " << c.args[1];
  }
}

// One run of a case file at a time: a second is refused at once, naming
// the first, and records nothing; status still reads the study. The lock
// goes with a run that ends, and one that is killed leaves a lock that the
// next run takes over.
TEST_F(Sweep, ASecondRunOfOneCaseFileIsRefused) {
  inputs(".", {{"quick", {harness::kFinished}}, {"slow", {"await go", harness::kFinished}}});
  put("study.txt", "korva quick\nkorva slow\n");
  const std::string lock = in_run(join("study.txt.sweep", "run.lck"));
  const auto wait_for_slow = [&] {
    for (int waited = 0; waited < 600 && !lock_held(in_run("slow.lck")); ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return lock_held(in_run("slow.lck"));
  };
  {
    Background first;
    ASSERT_TRUE(first.start(site.run, {"run", "study.txt", "/jobs=2"}));
    ASSERT_TRUE(wait_for_slow());
    ASSERT_TRUE(lock_held(lock));
    // The time as korva's own refusal of a runid in use gives it.
    const std::string host = std::regex_replace(platform::host_name(), std::regex("[.^$|()\\[\\]{}*+?\\\\]"), "\\$&");
    const std::regex refusal("Error: study\\.txt is being run by process " + std::to_string(first.child.id) +
                             " on host " + host +
                             " since [0-9]{1,2}:[0-9]{2} (AM|PM) [A-Za-z]+, [A-Za-z]+ [0-9]{1,2}, [0-9]{4}" +
                             harness::kTextLineEnd);
    std::vector<std::vector<std::string>> refused{{"run", "study.txt"}, {"run", "study.txt", "/all"}};
    if (platform::kCaptureAvailable) refused.push_back({"submit", "study.txt"});
    for (const std::vector<std::string>& args : refused) {
      const harness::ProcessResult second = ksweep(args);
      EXPECT_EQ(second.status, 1) << args.back();
      EXPECT_EQ(second.out, "") << args.back();
      EXPECT_TRUE(std::regex_match(second.err, refusal)) << second.err;
    }
    const harness::ProcessResult during = ksweep({"status", "study.txt", "/tsv"});
    EXPECT_EQ(during.err, "");
    EXPECT_EQ(sweep_study::tsv_rows(during.out).at("./quick").at("attempts"), "1");
    put("go", "");
    ASSERT_TRUE(first.wait(60));
    EXPECT_EQ(first.end.exit_status, 0) << read("ksweep.out") << read("ksweep.err");
    EXPECT_FALSE(harness::exists(lock));
  }
  std::remove(in_run("go").c_str());

  Background killed;
  ASSERT_TRUE(killed.start(site.run, {"run", "study.txt", "/all", "/jobs=2"}));
  ASSERT_TRUE(wait_for_slow());
  platform::kill_child(killed.child);
  ASSERT_TRUE(killed.wait(60));
  EXPECT_TRUE(harness::exists(lock));
  // The killed run's korva finishes its case and lets its runid go.
  put("go", "");
  for (int waited = 0; waited < 600 && lock_held(in_run("slow.lck")); ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const harness::ProcessResult next = ksweep({"run", "study.txt"});
  EXPECT_EQ(next.status, 0) << next.out << next.err;
  EXPECT_EQ(next.err, harness::text_mode("Removing stale lock " + join("study.txt.sweep", "run.lck") + "\n"));
  EXPECT_FALSE(harness::exists(lock));
}

// A refused case file runs nothing: every bad line is told, with its number.
TEST_F(Sweep, RefusedCaseFileRunsNothing) {
  inputs(".", {{"a", {"stamp a.ran", harness::kFinished}}});
  put("bad.txt", "korva a\nrun b\ncd nowhere\nkorva a /log\n");
  const harness::ProcessResult r = ksweep({"run", "bad.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(harness::lines_of(r.err),
            (std::vector<std::string>{
                "Error: bad.txt line 2: not a korva, cd, param, value or chain line, a comment or a blank line",
                "Error: bad.txt line 3: folder nowhere does not exist",
                "Error: bad.txt line 4: runid a is also the runid of line 1 in folder ."}));
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(has("a.ran"));
  EXPECT_FALSE(has("bad.txt.sweep"));
}

TEST_F(Sweep, UsageAndBadOptions) {
  const harness::ProcessResult usage = ksweep({});
  EXPECT_EQ(usage.status, 0);
  EXPECT_EQ(ksweep({"/?"}).out, usage.out);
  std::string help;  // of the commands on this machine
  for (const char* command : {"run", "status", "show", "list", "grid", "table"}) help += ksweep({"help", command}).out;
  for (const char* word : {"ksweep run CASEFILE", "ksweep status CASEFILE", "ksweep show CASEFILE", "ksweep list PATTERN",
                           "ksweep grid TEMPLATE PARAMETERS", "ksweep table CASEFILE",
                           "/jobs=N", "/timeout=SECONDS", "/timeout-grace=SECONDS", "/all", "/failed", "/tsv", "/casefile", "/retries=N",
                           "/retry-wait=SECONDS", "/retry-on=OUTCOME", "/halt=K"})
    EXPECT_NE(help.find(word), std::string::npos) << word;
  put("empty.txt", "");
  harness::make_dir(in_run("folder.txt"));  // opens on posix, but reads as no file
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"run", "empty.txt", "/jobs=0"}, {"run", "empty.txt", "/timeout=x"}, {"status", "empty.txt", "/all"},
           {"run"}, {"walk", "empty.txt"}, {"run", "none.txt"}, {"run", "folder.txt"}, {"status", "folder.txt"},
           {"run", "empty.txt", "/retries=101"}, {"run", "empty.txt", "/retry-wait=-1"},
           {"run", "empty.txt", "/retry-on=done"}, {"run", "empty.txt", "/retry-on=failed,,busy"},
           {"run", "empty.txt", "/halt=0"}, {"run", "empty.txt", "/halt=101%"}, {"status", "empty.txt", "/retries=1"},
           {"show", "empty.txt"}, {"show", "empty.txt", "1"}, {"run", "empty.txt", "/timeout-grace=86401"},
           {"run", "empty.txt", "/timeout-grace"}, {"status", "empty.txt", "/timeout-grace=1"},
           {"status", "empty.txt", "/out=failed.txt"}, {"list", "*.inp", "/out"}}) {
    const harness::ProcessResult r = ksweep(args);
    EXPECT_EQ(r.status, 1) << args[0] << " " << args.back();
    EXPECT_EQ(harness::lines_of(r.err).size(), 1u) << r.err;
  }
}

// The list of commands and each command's help go to standard output with
// exit status 0, however a user asks for them; a command asked for its help
// does nothing else.
TEST_F(Sweep, HelpWhereUsersLookForIt) {
  put("study.txt", "korva a\n");
  const bool posix = platform::kNativeSeparator == '/';
  const harness::ProcessResult list = ksweep({});
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.err, "");
  std::vector<std::vector<std::string>> asks{{"help"}, {"HELP"}, {"/?"}, {"/help"}, {"?"}};
  if (posix) asks.insert(asks.end(), {{"--help"}, {"-h"}});
  for (const std::vector<std::string>& args : asks) {
    const harness::ProcessResult r = ksweep(args);
    EXPECT_EQ(r.status, 0) << args[0];
    EXPECT_EQ(r.out, list.out) << args[0];
    EXPECT_EQ(r.err, "") << args[0];
  }
  // The commands are the lines after the first blank line that begin with
  // a name.
  const std::vector<std::string> lines = harness::lines_of(list.out);
  std::vector<std::string> names;
  for (auto line = std::find(lines.begin(), lines.end(), "") + 1; line < lines.end() && !line->empty(); ++line)
    if ((*line)[0] != ' ') names.push_back(line->substr(0, line->find(' ')));
  EXPECT_EQ(names,
            (std::vector<std::string>{"run", "status", "show", "report", "list", "grid", "sample", "table", "sensitivity", "submit", "cancel"}));
  for (const std::string& name : names) {
    const harness::ProcessResult help = ksweep({"help", name});
    EXPECT_EQ(help.status, 0) << name;
    EXPECT_EQ(help.err, "") << name;
    EXPECT_EQ(help.out.rfind("Usage: ksweep " + name + " ", 0), 0u) << help.out;
    EXPECT_NE(help.out.find(harness::text_mode("\nExample:\n  ksweep " + name + " ")), std::string::npos) << help.out;
    std::vector<std::vector<std::string>> asks_command{{name, "/?"}, {name, "study.txt", "/?"}, {name, "/HELP"}};
    if (posix) asks_command.push_back({name, "study.txt", "--help"});
    for (const std::vector<std::string>& args : asks_command) {
      const harness::ProcessResult r = ksweep(args);
      EXPECT_EQ(r.status, 0) << args[0] << " " << args.back();
      EXPECT_EQ(r.out, help.out) << args[0] << " " << args.back();
    }
  }
  EXPECT_FALSE(has("study.txt.sweep"));
  // Still mistakes: an unknown command, and one that is no user's.
  const std::string unknown = " (run, status, show, report, list, grid, sample, table, sensitivity, submit or cancel)\n";
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"walk"}, {"help", "walk"}, {"help", "task"}, {"--version"}}) {
    const harness::ProcessResult r = ksweep(args);
    EXPECT_EQ(r.status, 1) << args.back();
    EXPECT_EQ(r.out, "") << args.back();
    EXPECT_EQ(r.err, harness::text_mode("Error: unknown command " + args.back() + unknown)) << args.back();
  }
}

// A word that looks like an option of the command and is none is named,
// with the nearest option name when one is close, the same on both builds;
// a word too many says what the command takes.
TEST_F(Sweep, AMistakenWordIsNamed) {
  put("study.txt", "korva a\n");
  put("a.inp", "");
  const struct {
    std::vector<std::string> args;
    const char* err;
  } cases[] = {
      {{"run", "study.txt", "/jbos=4"}, "Error: unknown option /jbos=4 for ksweep run (did you mean /jobs=?)"},
      {{"run", "study.txt", "/retrys=2"}, "Error: unknown option /retrys=2 for ksweep run (did you mean /retries=?)"},
      {{"run", "study.txt", "/failed"}, "Error: unknown option /failed for ksweep run"},
      {{"status", "study.txt", "/faild"}, "Error: unknown option /faild for ksweep status (did you mean /failed?)"},
      {{"report", "study.txt", "/refrsh=5"},
       "Error: unknown option /refrsh=5 for ksweep report (did you mean /refresh=?)"},
      {{"table", "study.txt", "/jsn"}, "Error: unknown option /jsn for ksweep table (did you mean /json?)"},
      {{"show", "study.txt", "/all"}, "Error: unknown option /all for ksweep show"},
      {{"show", "study.txt", "e101", "e102"}, "Error: one case at a time, by its line number or runid: e102"},
      {{"run", "study.txt", "other.txt"}, "Error: one case file only: other.txt"},
      {{"list", "*.inp", "/bacth"}, "Error: unknown option /bacth for ksweep list (did you mean /batch?)"},
      {{"list", "*.inp", "/batch", "/ot=x"}, "Error: unknown option /ot=x for ksweep list (did you mean /out=?)"},
      {{"list", "*.inp", "/batch", "b*.inp"}, "Error: korva would refuse the words /batch b*.inp: unrecognized option: b*.inp"},
      {{"list", "*.inp", "/ucost"},
       "Error: korva would refuse the words /ucost: incorrect or missing argument for option </ucost>"},
  };
  for (const auto& c : cases) {
    const harness::ProcessResult r = ksweep(c.args);
    EXPECT_EQ(r.status, 1) << c.err;
    EXPECT_EQ(r.out, "") << c.err;
    EXPECT_EQ(r.err, harness::text_mode(std::string(c.err) + "\n"));
  }
  EXPECT_FALSE(has("study.txt.sweep"));
}

// A case file with no korva line (empty, or with no more than comments, cd
// and value lines) is refused by name by every command that reads it.
TEST_F(Sweep, ACaseFileWithNoKorvaLineIsRefused) {
  harness::make_dir(in_run("a"));
  put("empty.txt", "");
  put("no cases.txt", "# a study\n\ncd a\nvalue duty rep Duty:\n");
  std::vector<std::vector<std::string>> commands{{"run"},  {"status"}, {"status", "/casefile"}, {"status", "/tsv"},
                                                 {"show", "1"}, {"report"}, {"table"},             {"table", "/json"}};
#ifndef _WIN32
  commands.push_back({"submit"});
  commands.push_back({"cancel"});
#endif
  for (const std::string file : {"empty.txt", "no cases.txt"}) {
    for (const std::vector<std::string>& words : commands) {
      std::vector<std::string> args{words[0], file};
      args.insert(args.end(), words.begin() + 1, words.end());
      const harness::ProcessResult r = ksweep(args);
      EXPECT_EQ(r.status, 1) << words[0] << " " << file;
      EXPECT_EQ(r.err, harness::text_mode("Error: the case file " + file + " holds no korva line\n")) << words[0];
      EXPECT_EQ(r.out, "") << words[0];
    }
    EXPECT_FALSE(has(file + ".sweep"));
  }
}

// A study prepared on Windows runs on posix, and one prepared on posix on
// Windows: the folder of a cd line may be separated by "\\" or "/".
TEST_F(Sweep, CdLinesOfEitherSeparatorRun) {
  // The separator of the folders shown, as status /tsv escapes it.
  const std::string s = platform::kNativeSeparator == '/' ? "/" : "\\\\";
  inputs(join("studies", "cooler"), {{"c1", {"stamp c1.ran", harness::kFinished}}});
  inputs(join("studies", "heat"), {{"h1", {"stamp h1.ran", harness::kFinished}}});
  put("study.txt", "cd studies\\cooler\nkorva c1\ncd ../heat\nkorva h1\n");
  const harness::ProcessResult r = ksweep({"run", "study.txt"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(harness::exists(join(in_run(join("studies", "cooler")), "c1.ran")));
  EXPECT_TRUE(harness::exists(join(in_run(join("studies", "heat")), "h1.ran")));
  const std::map<std::string, Row> rows = status("study.txt");
  EXPECT_EQ(rows.at("studies" + s + "cooler/c1").at("outcome"), "done");
  EXPECT_EQ(rows.at("studies" + s + "heat/h1").at("outcome"), "done");
}

#ifdef _WIN32
// The Windows build runs no scheduler's tools: submit and cancel are
// refused before anything is written, whichever the scheduler.
TEST_F(Sweep, SubmitAndCancelNeedASchedulersClient) {
  inputs(".", {{"a", {harness::kFinished}}});
  harness::write_file(in_run("study.txt"), "korva a\n");
  for (const char* command : {"submit", "cancel"}) {
    const harness::ProcessResult r = ksweep({command, "study.txt"});
    EXPECT_EQ(r.status, 1) << command;
    EXPECT_EQ(harness::lines_of(r.err),
              std::vector<std::string>{std::string("Error: ksweep ") + command +
                                       " needs the client of Slurm (sbatch, squeue, scontrol, scancel) or Grid Engine "
                                       "(qsub, qstat, qconf, qdel), which this build of ksweep cannot use"});
  }
  EXPECT_FALSE(harness::exists(in_run("study.txt.sweep")));
}
#endif

TEST_F(Sweep, ListMakesACaseFile) {
  const std::string s = std::string(1, platform::kNativeSeparator);
  inputs(join("studies", "cooler"), {{"c17", {}}, {"c18", {}}});
  inputs(join("studies", "heat x"), {{"h1", {}}});
  harness::write_file(join(in_run(join("studies", "heat x")), "notes.txt"), "");
  // c17 matched again, under another spelling, is listed once.
  const harness::ProcessResult r = ksweep(
      {"list", "studies/*/*.inp", "studies/heat x/n*", "./studies/cooler/c1?.inp", "/batch", "/ucost=a b"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, harness::text_mode("cd studies" + s + "cooler\n"
                                      "korva c17 /batch \"/ucost=a b\"\n"
                                      "korva c18 /batch \"/ucost=a b\"\n"
                                      "cd \".." + s + "heat x\"\n"
                                      "korva h1 /batch \"/ucost=a b\"\n"
                                      "korva notes.txt /batch \"/ucost=a b\"\n"));
  put("study.txt", r.out);
  EXPECT_NE(ksweep({"status", "study.txt"}).out.find("4 cases: 4 not run"), std::string::npos);
  EXPECT_EQ(ksweep({"list", "nothing/*.inp"}).status, 1);
  // With /out, a pattern that matches nothing leaves no case file.
  EXPECT_EQ(ksweep({"list", "studies/*/*.inp", "nothing/*.inp", "/out=listed.txt"}).status, 1);
  EXPECT_FALSE(has("listed.txt"));
}

// list names each input so that korva finds that very file: korva adds
// ".inp" to a name without an extension, which on posix is not ".INP".
TEST_F(Sweep, ListedInputsOfEveryLetterCaseRun) {
  harness::make_dir(in_run("c"));
  harness::write_input(join(in_run("c"), "v.inp"), {"stamp v.ran", harness::kFinished});
  harness::write_input(join(in_run("c"), "w.INP"), {"stamp w.ran", harness::kFinished});
  const harness::ProcessResult list = ksweep({"list", join("c", "*")});
  ASSERT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out,
            harness::text_mode(std::string("cd c\nkorva v\nkorva ") + (platform::kNamesIgnoreCase ? "w" : "w.INP") + "\n"));
  put("study.txt", list.out);
  const harness::ProcessResult run = ksweep({"run", "study.txt"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_TRUE(harness::exists(join(in_run("c"), "v.ran")));
  EXPECT_TRUE(harness::exists(join(in_run("c"), "w.ran")));
}

// Waits until count files of dir and its subfolders end with suffix.
bool wait_for_files(const std::string& dir, const std::string& suffix, std::size_t count) {
  const auto ends = [&](const std::string& name) {
    return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
  };
  for (int waited = 0; waited < 600; ++waited) {
    std::size_t n = 0;
    for (const std::string& name : harness::list_dir(dir)) {
      if (ends(name)) ++n;
      if (platform::is_directory(join(dir, name)))
        for (const std::string& inner : harness::list_dir(join(dir, name))) n += ends(inner);
    }
    if (n >= count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

TEST_F(Sweep, AfterKsweepIsKilledANewRunFinishesTheRest) {
  std::string text;
  for (int i = 0; i < 4; ++i) {
    inputs(".", {{"q" + std::to_string(i), {"stamp q" + std::to_string(i) + ".ran", harness::kFinished}}});
    text += "korva q" + std::to_string(i) + "\n";
  }
  inputs(".", {{"slow", {"await go", harness::kFinished}}});
  text += "korva slow\n";
  put("study.txt", text);
  Background sweep;
  ASSERT_TRUE(sweep.start(site.run, {"run", "study.txt", "/jobs=5"}));
  ASSERT_TRUE(wait_for_files(in_run("study.txt.sweep"), ".rec", 4));
  platform::kill_child(sweep.child);
  ASSERT_TRUE(sweep.wait(60));
  // A korva that outlived ksweep finishes and lets its runid go.
  put("go", "");
  for (int waited = 0; waited < 600 && lock_held(in_run("slow.lck")); ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  for (int i = 0; i < 4; ++i) std::remove(in_run("q" + std::to_string(i) + ".ran").c_str());

  const harness::ProcessResult r = ksweep({"run", "study.txt"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("4 of 5 cases done before, 1 to run"), std::string::npos) << r.out;
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(has("q" + std::to_string(i) + ".ran"));
}

// ksweep killed alone while it starts cases: no case's korva is left
// behind (on Windows, one made but never let run); each goes on to its end.
TEST_F(Sweep, KillingKsweepWhileItStartsCasesLeavesNoKorvaUnended) {
  std::string text;
  for (int i = 0; i < 40; ++i) {
    inputs(".", {{"k" + std::to_string(i), {"sleep 300", harness::kFinished}}});
    text += "korva k" + std::to_string(i) + "\n";
  }
  put("study.txt", text);
  for (int round = 0; round < 4; ++round) {
    Background sweep;
    ASSERT_TRUE(sweep.start(site.run, {"run", "study.txt", "/jobs=8", "/all"}, false));
    std::this_thread::sleep_for(std::chrono::milliseconds(900 + 70 * round));
    platform::kill_child(sweep.child);
    ASSERT_TRUE(sweep.wait(60)) << round;
    std::size_t left = 0;
    for (int waited = 0; waited < 600 && (left = harness::processes_of(harness::korva_exe())) > 0; ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(left, 0u) << "round " << round;
  }
}

// An engine that ends itself by an interrupt, first of five cases run one
// at a time: that case ends interrupted, with the interrupt in its why, and
// is retried as a transient outcome; the other cases run, and ksweep ends
// as a sweep that ran through, not as an interrupted one. The next run runs
// that case alone.
TEST_F(Sweep, AnInterruptThatEndsOneCaseIsThatCasesOutcome) {
  inputs(".", {{"hit", {"count hit.n", "interrupt"}}});
  std::string text = "korva hit\n";
  for (int i = 0; i < 4; ++i) {
    const std::string runid = "later" + std::to_string(i);
    inputs(".", {{runid, {"stamp " + runid + ".ran", harness::kFinished}}});
    text += "korva " + runid + "\n";
  }
  put("study.txt", text);
#ifdef _WIN32
  const std::string ended = "korva ended with exception 0xC000013A";
#else
  const std::string ended = "korva ended with signal 2 (" + std::string(strsignal(SIGINT)) + ")";
#endif
  const harness::ProcessResult r = ksweep({"run", "study.txt", "/jobs=1", "/retries=1", "/retry-wait=0"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("5 cases: 4 done, 1 interrupted"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Stopped"), std::string::npos) << r.out;
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(has("later" + std::to_string(i) + ".ran")) << i;
  const Row hit = status("study.txt").at("./hit");
  EXPECT_EQ(hit.at("outcome"), "interrupted");
  EXPECT_EQ(hit.at("attempts"), "2");
  EXPECT_NE(hit.at("why").find(ended + ", an interrupt that ksweep did not send"), std::string::npos) << hit.at("why");
  EXPECT_EQ(harness::lines_of(read("hit.n")).size(), 2u);

  const harness::ProcessResult again = ksweep({"run", "study.txt", "/jobs=1"});
  EXPECT_EQ(again.status, 1) << again.out << again.err;
  EXPECT_NE(again.out.find("4 of 5 cases done before, 1 to run"), std::string::npos) << again.out;
  EXPECT_NE(again.out.find("5 cases: 4 done, 1 interrupted"), std::string::npos) << again.out;
  EXPECT_EQ(harness::lines_of(read("hit.n")).size(), 3u);
}

// A case whose engine ignores the interrupt of its time limit is ended
// outright after the grace, with all it started; its record says so and
// keeps the completion code the engine wrote. The next case runs.
TEST_F(Sweep, ATimedOutCaseThatWillNotStopIsEndedAfterTheGrace) {
  inputs(".", {{"stubborn", {harness::kFinished, "ignore-interrupts", "stamp stubborn.started", "sleep 60000",
                             "stamp stubborn.ended"}},
               {"next", {"stamp next.ran", harness::kFinished}}});
  put("study.txt", "korva stubborn\nkorva next\n");
  const harness::ProcessResult r = ksweep({"run", "study.txt", "/jobs=1", "/timeout=1", "/timeout-grace=1"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  const std::map<std::string, Row> rows = status("study.txt");
  const Row& stubborn = rows.at("./stubborn");
  EXPECT_EQ(stubborn.at("outcome"), "timed out");
  EXPECT_EQ(stubborn.at("code"), "1");
  EXPECT_TRUE(std::regex_match(stubborn.at("why"), std::regex("timed out after 1 s; ended [0-9]+ s later")))
      << stubborn.at("why");
  EXPECT_TRUE(has("stubborn.started"));
  // Ended, not waited for: well before the engine would have ended, and
  // nothing of it left running.
  EXPECT_LT(std::stod(stubborn.at("wall")), 30) << stubborn.at("wall");
  EXPECT_EQ(rows.at("./next").at("outcome"), "done");
  EXPECT_TRUE(has("next.ran"));
  EXPECT_FALSE(lock_held(in_run("stubborn.lck")));
  std::size_t left = 0;
  for (int waited = 0; waited < 100 && (left = harness::processes_of(engine())) > 0; ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(left, 0u);
  EXPECT_FALSE(has("stubborn.ended"));
}

#ifndef _WIN32
// SIGINT to ksweep: no new case starts, the running ones are interrupted and
// recorded, nothing is left running, and ksweep ends as by SIGINT.
TEST_F(Sweep, InterruptStopsTheSweep) {
  std::string text;
  for (int i = 0; i < 6; ++i) {
    const std::string runid = "s" + std::to_string(i);
    inputs(".", {{runid, {"stamp " + runid + ".started", "sleep 60000", harness::kFinished}}});
    text += "korva " + runid + "\n";
  }
  put("study.txt", text);
  Background sweep;
  ASSERT_TRUE(sweep.start(site.run, {"run", "study.txt", "/jobs=3"}));
  ASSERT_TRUE(wait_for_files(site.run, ".started", 3));
  ASSERT_TRUE(platform::interrupt_child(sweep.child, false));
  ASSERT_TRUE(sweep.wait(60));
  EXPECT_NE(platform::interrupt_of(sweep.end), 0) << sweep.end.exit_status << " " << sweep.end.signal;
  const std::string out = read("ksweep.out");
  EXPECT_NE(out.find("6 cases: 3 interrupted, 3 not run"), std::string::npos) << out;
  const std::map<std::string, Row> rows = status("study.txt");
  int interrupted = 0;
  for (int i = 0; i < 6; ++i) {
    const std::string runid = "s" + std::to_string(i);
    const bool started = has(runid + ".started");
    EXPECT_EQ(rows.at("./" + runid).at("outcome"), started ? "interrupted" : "not run") << runid;
    interrupted += started;
    // korva ended after its final status.
    EXPECT_FALSE(lock_held(in_run(runid + ".lck"))) << runid;
    if (started) {
      EXPECT_EQ(read(runid + ".sta").substr(0, 1), "3") << runid;
    }
  }
  EXPECT_EQ(interrupted, 3);
}
#endif

// What a new user would type, and lines that name no case well: absolute
// paths on posix, one folder spelt two ways, a cd ending in a separator, a
// korva line that would show only the help.
TEST_F(Sweep, PathsAndLinesAsANewUserWritesThem) {
  const std::string s = std::string(1, platform::kNativeSeparator);
  inputs("a", {{"c1", {"stamp c1.ran", harness::kFinished}}});
  harness::make_dir(join(in_run("a"), "b"));
#ifdef _WIN32
  // Windows folder names do not differ by letter case.
  const std::string other = "..\\A";
  const std::vector<std::string> trailing{"a\\", "a/", "a\\b\\..\\"};
#else
  const std::string other = "../link";
  std::filesystem::create_directory_symlink("a", in_run("link"));
  const std::vector<std::string> trailing{"a/", "a/b/../"};
#endif
  put("bad.txt", "cd a\nkorva c1\ncd " + other + "\nkorva c1\nkorva /?\nkorva ?\nkorva /help\nkorva /log\n"
                 "korva /BATCH x\nkorva\n");
  const harness::ProcessResult bad = ksweep({"run", "bad.txt"});
  EXPECT_EQ(bad.status, 1);
  std::vector<std::string> expected{"Error: bad.txt line 4: runid c1 is also the runid of line 2 in folder a"};
  for (int line = 5; line <= 10; ++line)
    expected.push_back("Error: bad.txt line " + std::to_string(line) + ": korva needs an input file");
  EXPECT_EQ(harness::lines_of(bad.err), expected);
  EXPECT_FALSE(harness::exists(join(in_run("a"), "c1.ran")));

  // Each spelling with trailing separators is the folder a.
  std::string text;
  for (std::size_t i = 0; i < trailing.size(); ++i)
    text += "cd " + trailing[i] + "\nkorva c" + std::to_string(i + 1) + "\ncd ..\n";
  put("trailing.txt", text);
  const harness::ProcessResult ends = ksweep({"status", "trailing.txt", "/tsv"});
  EXPECT_EQ(ends.err, "");
  const std::map<std::string, Row> rows = sweep_study::tsv_rows(ends.out);
  EXPECT_EQ(rows.size(), trailing.size());
  for (std::size_t i = 0; i < trailing.size(); ++i) EXPECT_EQ(rows.count("a/c" + std::to_string(i + 1)), 1u) << trailing[i];

  // A case file named by its absolute path; on Windows the folder in
  // another case is the same folder, and its done case is not run again.
  put("study.txt", "cd a\nkorva c1\n");
  const std::string study = in_run("study.txt");
  const harness::ProcessResult first = ksweep({"run", study, "/jobs=1"});
  EXPECT_EQ(first.status, 0) << first.out << first.err;
  EXPECT_EQ(status(study).at("a/c1").at("outcome"), "done");
  const harness::ProcessResult list = ksweep({"list", join(in_run("a"), "c*.inp"), "/batch"});
  EXPECT_EQ(list.status, 0) << list.err;
  EXPECT_EQ(list.out, harness::text_mode("cd a\nkorva c1 /batch\n"));
  if (platform::kNamesIgnoreCase) {
    std::remove(join(in_run("a"), "c1.ran").c_str());
    put("study.txt", "cd A\nkorva c1\n");
    const harness::ProcessResult again = ksweep({"run", "study.txt"});
    EXPECT_EQ(again.status, 0) << again.out << again.err;
    EXPECT_NE(again.out.find("1 of 1 cases done before, 0 to run"), std::string::npos) << again.out;
    EXPECT_FALSE(harness::exists(join(in_run("a"), "c1.ran")));
  }
}

// A case whose korva cannot be started says why, in its record and in the
// summary.
TEST_F(Sweep, ACaseThatCannotStartSaysWhy) {
  inputs(".", {{"a", {harness::kFinished}}});
  put("long.txt", "korva a /qsub=" + std::string(200000, 'x') + "\nkorva a2\n");
  inputs(".", {{"a2", {harness::kFinished}}});
  const harness::ProcessResult r = ksweep({"run", "long.txt"});
  EXPECT_EQ(r.status, 1);
  const std::string why = "cannot start " + harness::korva_exe() + ": " + std::strerror(E2BIG);
  EXPECT_NE(r.out.find("not started (" + why + ")"), std::string::npos) << r.out;
  const std::map<std::string, Row> rows = status("long.txt");
  EXPECT_EQ(rows.at("./a").at("outcome"), "not started");
  EXPECT_EQ(sweep::unescape_value(rows.at("./a").at("why")), why);
  EXPECT_EQ(rows.at("./a2").at("outcome"), "done");
}

// A korva beside ksweep that is no program it can start: each case's why
// and the early stop name it, with the system's reason.
TEST_F(Sweep, AKorvaThatCannotStartIsNamed) {
  const std::string bin = in_run("bin");
  harness::make_dir(bin);
  const std::string own = join(bin, std::string("ksweep") + platform::kProgramSuffix);
  harness::copy_program(harness::ksweep_exe(), own);
  const std::string korva = join(bin, std::string("korva") + platform::kProgramSuffix);
  harness::write_file(korva, "not a program\n");  // and on posix not executable
  std::string text;
  for (int i = 0; i < 12; ++i) {
    inputs(".", {{"k" + std::to_string(i), {harness::kFinished}}});
    text += "korva k" + std::to_string(i) + "\n";
  }
  put("study.txt", text);
  const harness::ProcessResult r = harness::run_program(own, {"run", "study.txt", "/jobs=1"}, site.run);
  EXPECT_EQ(r.status, 1);
  const std::string cannot = "cannot start " + korva + ": ";
  const std::string why = sweep::unescape_value(status("study.txt").at("./k0").at("why"));
  EXPECT_EQ(why.rfind(cannot, 0), 0u) << why;
  EXPECT_GT(why.size(), cannot.size()) << why;
#ifndef _WIN32
  EXPECT_EQ(why, cannot + std::strerror(EACCES));
#endif
  const std::vector<std::string> lines = harness::lines_of(r.out);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Stopped: the first 10 attempts to end all ended not started: " + why) << r.out;
}

// A sweep folder that cannot be made says the system's reason.
TEST_F(Sweep, ASweepFolderThatCannotBeMadeSaysWhy) {
  inputs(".", {{"a", {"stamp a.ran", harness::kFinished}}});
  put("study.txt", "korva a\n");
  put("study.txt.sweep", "");
  const harness::ProcessResult r = ksweep({"run", "study.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, harness::text_mode("Error: cannot make the sweep folder study.txt.sweep: " +
                                       std::string(std::strerror(EEXIST)) + "\n"));
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(has("a.ran"));
}

#ifndef _WIN32
// A read-only folder is found before any case runs: the sweep folder, which
// cannot take records, or the case file's, where the sweep folder cannot be
// made. Root writes into a folder of mode 0555: for root it is made
// read-only by a mount.
TEST_F(Sweep, AReadOnlyFolderRunsNothing) {
  const std::string reason = std::strerror(::geteuid() == 0 ? EROFS : EACCES);
  const struct {
    const char* read_only;  // the folder made read-only
    const char* study;
    const char* text;
    std::string err;
  } cases[] = {
      {"study.txt.sweep", "study.txt", "korva a\n",
       "Error: cannot write records in the sweep folder study.txt.sweep: " + reason},
      {"ro", "ro/study.txt", "cd ..\nkorva a\n", "Error: cannot make the sweep folder ro/study.txt.sweep: " + reason},
  };
  inputs(".", {{"a", {"stamp a.ran", harness::kFinished}}});
  for (const auto& c : cases) {
    const std::string dir = in_run(c.read_only);
    harness::make_dir(dir);
    put(c.study, c.text);
    struct ReadOnly {
      std::string dir;
      bool mounted = false;
      ~ReadOnly() {
        if (mounted) harness::run_program("/bin/umount", {dir}, "/");
        ::chmod(dir.c_str(), 0755);
      }
    } read_only{dir};
    if (::geteuid() == 0) {
      read_only.mounted = harness::run_program("/bin/mount", {"--bind", dir, dir}, "/").status == 0;
      if (!read_only.mounted ||
          harness::run_program("/bin/mount", {"-o", "remount,bind,ro", dir}, "/").status != 0)
        GTEST_SKIP() << "no read-only bind mount allowed: root writes into any folder";
    } else {
      ASSERT_EQ(::chmod(dir.c_str(), 0555), 0);
    }
    const harness::ProcessResult r = ksweep({"run", c.study});
    EXPECT_EQ(r.status, 1) << c.read_only;
    EXPECT_EQ(r.err, c.err + "\n");
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(has("a.ran"));
  }
}
#endif

}  // namespace
