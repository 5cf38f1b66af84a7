// ksweep against the stand-in engine: the pool, each outcome, resuming,
// the sweep folder, and odd names and paths on their way to korva.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/harness/site.h"
#include "tests/harness/sweep_study.h"

namespace {

using harness::join;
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

}  // namespace
