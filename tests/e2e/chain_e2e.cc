// Continuation chains against the stand-in engine, which converges only
// within a reach of 30 of the state it starts from (the value in the run's
// problem definition, or a cold start at 300): a chain of cases, each
// started from the one before, is done where the same cases run alone
// fail; a failed start case leaves the rest of its chain not run; chains
// run side by side; a killed run goes on where each chain stopped; a
// failed step is halved by way of added cases, and /nearest goes on past a
// failure.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "tests/harness/sweep_study.h"

namespace {

using harness::join;
using sweep_study::Background;

class Chain : public sweep_study::SweepSite {
 protected:
  // A study of the template in folder, made by grid with these words and
  // written to folder/study.txt.
  void grid(const std::string& folder, const std::string& template_text, const std::vector<std::string>& words) {
    harness::make_dir(in_run(folder));
    put(join(folder, "cooler.inp"), template_text);
    std::vector<std::string> args{"grid", join(folder, "cooler.inp")};
    args.insert(args.end(), words.begin(), words.end());
    args.push_back("/out=" + join(folder, "study.txt"));
    const harness::ProcessResult made = ksweep(args);
    ASSERT_EQ(made.status, 0) << made.err;
  }
  // Each case's outcome, start case and why, by runid, as status /tsv
  // gives them.
  std::map<std::string, std::vector<std::string>> shown(const std::string& folder) const {
    std::map<std::string, std::vector<std::string>> cases;
    for (auto& [name, row] : status(join(folder, "study.txt")))
      cases[row["runid"]] = {row["outcome"], row["from"], row["why"]};
    return cases;
  }
};

constexpr const char* kConverge = "standin: converge {T} 30 300\n";

TEST_F(Chain, AChainConvergesWhereColdStartsFail) {
  grid("chain", kConverge, {"T=300:400:25", "/chain=T"});
  grid("free", kConverge, {"T=300:400:25"});
  EXPECT_EQ(harness::lines_of(read(join("chain", "study.txt")))[3], "korva cooler_002 cooler_001 cooler_002");
  const harness::ProcessResult chain = ksweep({"run", join("chain", "study.txt"), "/jobs=3"});
  EXPECT_EQ(chain.status, 0) << chain.out << chain.err;
  const harness::ProcessResult free = ksweep({"run", join("free", "study.txt"), "/jobs=3"});
  EXPECT_EQ(free.status, 1) << free.out << free.err;
  const auto chained = shown("chain"), alone = shown("free");
  for (int k = 1; k <= 5; ++k) {
    const std::string runid = "cooler_00" + std::to_string(k);
    EXPECT_EQ(chained.at(runid), (std::vector<std::string>{"done", k == 1 ? "" : "cooler_00" + std::to_string(k - 1), ""}))
        << runid;
    EXPECT_EQ(alone.at(runid)[0], k <= 2 ? "done" : "failed") << runid;
    EXPECT_EQ(alone.at(runid)[1], "") << runid;
  }
  // The last state of the chain is its last case's.
  EXPECT_EQ(read(join("chain", "cooler_005.kspdf")), "400\n");
  const std::string table = ksweep({"table", join("chain", "study.txt")}).out;
  EXPECT_EQ(table.rfind("line,folder,runid,from,added,T,outcome,", 0), 0u) << table;
  EXPECT_NE(table.find("\n6,.,cooler_003,cooler_002,,350,done,"), std::string::npos) << table;
  EXPECT_NE(ksweep({"show", join("chain", "study.txt"), "cooler_003"}).out.find(harness::text_mode("start case: cooler_002 (line 4)\n")),
            std::string::npos);
}

// A step beyond the reach fails, and what starts from it is not run, each
// case down the chain saying why.
TEST_F(Chain, AFailedStepLeavesTheRestOfItsChainNotRun) {
  grid("step", kConverge, {"T=300:450:50", "/chain=T"});
  const harness::ProcessResult ran = ksweep({"run", join("step", "study.txt")});
  EXPECT_EQ(ran.status, 1);
  EXPECT_NE(ran.out.find("its start case cooler_002 is not done (failed)"), std::string::npos) << ran.out;
  const auto cases = shown("step");
  EXPECT_EQ(cases.at("cooler_001")[0], "done");
  EXPECT_EQ(cases.at("cooler_002")[0], "failed");
  EXPECT_EQ(cases.at("cooler_003"),
            (std::vector<std::string>{"not run", "cooler_002", "its start case cooler_002 is not done (failed)"}));
  EXPECT_EQ(cases.at("cooler_004"),
            (std::vector<std::string>{"not run", "cooler_003", "its start case cooler_003 is not done (not run)"}));
  EXPECT_FALSE(has(join("step", "cooler_003.cod")));
}

// Start cases that come back to themselves, or that the file does not
// hold, are refused before anything runs.
TEST_F(Chain, CyclesAndMissingStartCasesAreRefused) {
  inputs(".", {{"a", {harness::kFinished}}, {"b", {harness::kFinished}}, {"c", {harness::kFinished}}, {"d", {harness::kFinished}}});
  put("bad.txt", "korva a\nkorva b c b\n# c starts from b\nkorva c b c\nkorva d x d\n");
  const harness::ProcessResult r = ksweep({"run", "bad.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(harness::lines_of(r.err),
            (std::vector<std::string>{"Error: bad.txt line 2: its start cases make a cycle: b from c from b",
                                      "Error: bad.txt line 4: its start cases make a cycle: c from b from c",
                                      "Error: bad.txt line 5: its start case x is not a case of folder . in the file"}));
  EXPECT_FALSE(has("a.cod"));
}

// What grid refuses of a chain: a parameter it does not have, halvings
// without a chain, and cases of one chain in different folders.
TEST_F(Chain, GridRefusals) {
  put("cooler.inp", kConverge);
  const struct {
    std::vector<std::string> words;
    const char* err;
  } table[] = {
      {{"/chain=P"}, "Error: /chain=P names no parameter\n"},
      {{"/halve=2"}, "Error: /halve goes with /chain=NAME\n"},
      {{"/chain=T", "/into=T{T}"},
       "Error: /into=T{T} puts cooler_002 and its start case cooler_001 in different folders, where korva cannot "
       "start one from the other\n"},
  };
  for (const auto& row : table) {
    std::vector<std::string> args{"grid", "cooler.inp", "T=300:400:50"};
    args.insert(args.end(), row.words.begin(), row.words.end());
    const harness::ProcessResult r = ksweep(args);
    EXPECT_EQ(r.status, 1) << row.err;
    EXPECT_EQ(r.err, harness::text_mode(row.err));
    EXPECT_EQ(r.out, "");
  }
  EXPECT_FALSE(has("cooler_001.inp"));
}

// The chains of a 2-D grid run side by side: the second chain, after the
// whole first one in the file, begins before the first one ends.
TEST_F(Chain, ChainsOfAGridRunSideBySide) {
  grid("two", std::string("standin: stamp {T}_{P}.began\nstandin: sleep 300\n") + kConverge + "standin: stamp {T}_{P}.ended\n",
       {"P=1,2", "T=300:400:50", "/chain=T"});
  const harness::ProcessResult ran = ksweep({"run", join("two", "study.txt"), "/jobs=2"});
  EXPECT_EQ(ran.status, 1) << ran.out << ran.err;  // 350 is a step too far from 300
  const auto cases = shown("two");
  EXPECT_EQ(cases.at("cooler_002")[0], "failed");
  EXPECT_EQ(cases.at("cooler_005")[0], "failed");
  EXPECT_EQ(cases.at("cooler_006")[2], "its start case cooler_005 is not done (failed)");
  const long long second_began = std::stoll(read(join("two", "300_2.began")));
  const long long first_ended = std::stoll(read(join("two", "350_1.ended")));
  EXPECT_LT(second_began, first_ended);
}

// A chain stays in one folder when the cases of a study fill several
// subfolders: korva finds a start case's files beside the case.
TEST_F(Chain, AChainKeepsToOneSubfolder) {
  grid("many", std::string("TITLE P={P}\n") + kConverge, {"T=300:320:10", "P=1:400:1", "/chain=T"});
  std::map<std::string, std::string> folder_of;
  for (auto& [name, row] : status(join("many", "study.txt"))) folder_of[row["runid"]] = row["folder"];
  ASSERT_EQ(folder_of.size(), 1200u);
  for (const int p : {1, 200, 201, 400}) {
    char first[32], second[32], third[32];
    std::snprintf(first, sizeof first, "cooler_%04d", p);
    std::snprintf(second, sizeof second, "cooler_%04d", p + 400);
    std::snprintf(third, sizeof third, "cooler_%04d", p + 800);
    EXPECT_EQ(folder_of.at(second), folder_of.at(first)) << p;
    EXPECT_EQ(folder_of.at(third), folder_of.at(first)) << p;
  }
  EXPECT_NE(folder_of.at("cooler_0001"), folder_of.at("cooler_1200"));
}

// A run killed part way: the next one starts each chain at its first case
// not done, from its last done one (350 converges only from 325).
TEST_F(Chain, AKilledRunResumesEachChain) {
  grid("resume", std::string("standin: write {T}.began x\nstandin: await {T}.go\n") + kConverge, {"T=300:400:25", "/chain=T"});
  for (const char* t : {"300", "325", "375", "400"}) put(join("resume", std::string(t) + ".go"), "");
  Background killed;
  ASSERT_TRUE(killed.start(site.run, {"run", join("resume", "study.txt")}));
  for (int waited = 0; waited < 600 && !has(join("resume", "350.began")); ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(has(join("resume", "350.began")));
  platform::kill_child(killed.child);
  ASSERT_TRUE(killed.wait(60));
  // The killed run's korva finishes its case and lets its runid go; its
  // record was never written, so the case runs again.
  put(join("resume", "350.go"), "");
  for (int waited = 0; waited < 600 && sweep_study::lock_held(in_run(join("resume", "cooler_003.lck"))); ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const harness::ProcessResult next = ksweep({"run", join("resume", "study.txt")});
  EXPECT_EQ(next.status, 0) << next.out << next.err;
  EXPECT_EQ(harness::lines_of(next.out)[0], "2 of 5 cases done before, 3 to run");
  for (const auto& [runid, shown_case] : shown("resume")) EXPECT_EQ(shown_case[0], "done") << runid;
}

// A run killed while a failed case waits for the case added to halve its
// step: the failed case keeps the record of its attempt (not a case that
// never ran), and the next run runs the added case and then the step from
// it.
TEST_F(Chain, AKilledRunKeepsTheAttemptOfACaseWaitingForItsAddedCase) {
  grid("wait", std::string("standin: write {T}.began x\nstandin: await {T}.go\n") + kConverge,
       {"T=300,350", "/chain=T", "/halve=1"});
  for (const char* t : {"300", "350"}) put(join("wait", std::string(t) + ".go"), "");
  Background killed;
  ASSERT_TRUE(killed.start(site.run, {"run", join("wait", "study.txt")}));
  for (int waited = 0; waited < 600 && !has(join("wait", "325.began")); ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(has(join("wait", "325.began")));
  platform::kill_child(killed.child);
  ASSERT_TRUE(killed.wait(60));
  const auto stopped = shown("wait");
  EXPECT_EQ(stopped.at("cooler_002"),
            (std::vector<std::string>{"failed", "cooler_001",
                                      "status 3: completion code 16 is an error code (run type 2)"}));
  EXPECT_EQ(stopped.at("cooler_002h1")[0], "not run");
  put(join("wait", "325.go"), "");
  for (int waited = 0; waited < 600 && sweep_study::lock_held(in_run(join("wait", "cooler_002h1.lck"))); ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const harness::ProcessResult next = ksweep({"run", join("wait", "study.txt")});
  EXPECT_EQ(next.status, 0) << next.out << next.err;
  EXPECT_EQ(harness::lines_of(next.out)[0], "1 of 3 cases done before, 2 to run");
  EXPECT_EQ(shown("wait").at("cooler_002"), (std::vector<std::string>{"done", "cooler_002h1", ""}));
}

// The tasks of a cluster add cases to one file at once: a case is added
// while no one else holds that file's lock (here the test does), after what
// is there, a last line left without its end ended first.
TEST_F(Chain, AnAddedCaseWaitsForTheLockOfTheFileOfAddedCases) {
  grid("lock", kConverge, {"T=300,350", "/chain=T", "/halve=1"});
  const int held = platform::file_open(in_run(join("lock", "study.txt.added")), platform::OpenMode::read_write_create);
  ASSERT_GE(held, 0);
  ASSERT_TRUE(platform::file_lock(held));
  const std::string note = "# held";
  ASSERT_EQ(platform::file_write(held, note.data(), note.size()), static_cast<long long>(note.size()));
  Background run;
  ASSERT_TRUE(run.start(site.run, {"run", join("lock", "study.txt")}));
  // The step failed and the added case's input is written: its line waits.
  for (int waited = 0; waited < 600 && !has(join("lock", "cooler_002h1.inp")); ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(has(join("lock", "cooler_002h1.inp")));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(read(join("lock", "study.txt.added")), note);
  platform::file_close(held);
  ASSERT_TRUE(run.wait(60));
  EXPECT_EQ(run.end.exit_status, 0) << read("ksweep.out");
  EXPECT_EQ(read(join("lock", "study.txt.added")), note + "\nparam T=325\nkorva cooler_002h1 cooler_001 cooler_002h1\n");
  EXPECT_EQ(status(join("lock", "study.txt")).at("./cooler_002h1").at("line"), "3");
}

// A failed step is tried again from cases added halfway, up to /halve
// times a step, each added case halved in turn when it fails: 400 from 300
// needs 350 (from 325) and 375 before it. The case file stays as it was;
// the added cases are kept beside it and shown as added.
TEST_F(Chain, HalvedStepsAddCasesUntilTheStepConverges) {
  const struct {
    const char* halve;
    std::vector<std::string> rows;  // runid outcome from added, in runid order
  } table[] = {
      {"/halve=1", {"cooler_001 done  ", "cooler_002 failed cooler_001 ", "cooler_002h1 failed cooler_001 yes"}},
      {"/halve=3",
       {"cooler_001 done  ", "cooler_002 done cooler_002h3 ", "cooler_002h1 done cooler_002h2 yes",
        "cooler_002h2 done cooler_001 yes", "cooler_002h3 done cooler_002h1 yes"}},
  };
  for (const auto& row : table) {
    const std::string folder = std::string("halve") + row.halve[7];
    grid(folder, kConverge, {"T=300,400", "/chain=T", row.halve});
    const std::string study = join(folder, "study.txt"), before = read(study);
    ksweep({"run", study});
    std::vector<std::string> rows;
    for (auto& [name, r] : status(study)) rows.push_back(r["runid"] + " " + r["outcome"] + " " + r["from"] + " " + r["added"]);
    EXPECT_EQ(rows, row.rows) << row.halve;
    EXPECT_EQ(read(study), before);
  }
  // The added cases: their inputs from the template, the step halfway.
  EXPECT_EQ(read(join("halve3", "cooler_002h2.inp")), "standin: converge 325 30 300\n");
  EXPECT_EQ(read(join("halve3", "study.txt.added")),
            "param T=350\nkorva cooler_002h1 cooler_001 cooler_002h1\n"
            "param T=325\nkorva cooler_002h2 cooler_001 cooler_002h2\n"
            "param T=375\nkorva cooler_002h3 cooler_002h1 cooler_002h3\n");
  // Run again, nothing is left to do: the added cases are read back.
  const harness::ProcessResult again = ksweep({"run", join("halve3", "study.txt")});
  EXPECT_EQ(again.status, 0) << again.out << again.err;
  EXPECT_EQ(harness::lines_of(again.out)[0], "5 of 5 cases done before, 0 to run");
  // More halvings for the study that had too few: its step goes on from
  // the case the first run added, which runs again first, and adds new
  // ones of numbers of their own.
  const std::string study1 = join("halve1", "study.txt");
  std::string text = read(study1);
  text.replace(text.find("/halve=1"), 8, "/halve=3");
  put(study1, text);
  const harness::ProcessResult more = ksweep({"run", study1});
  EXPECT_EQ(more.status, 0) << more.out << more.err;
  EXPECT_EQ(read(join("halve1", "study.txt.added")),
            "param T=350\nkorva cooler_002h1 cooler_001 cooler_002h1\n"
            "param T=325\nkorva cooler_002h2 cooler_001 cooler_002h2\n"
            "param T=375\nkorva cooler_002h3 cooler_002h1 cooler_002h3\n");
  EXPECT_EQ(shown("halve1").at("cooler_002"), (std::vector<std::string>{"done", "cooler_002h3", ""}));
}

// The chain of step 50 from a cold start at 300, halved.
TEST_F(Chain, AChainOfStep50ConvergesByWayOfHalvedSteps) {
  grid("step", kConverge, {"T=300:400:50", "/chain=T", "/halve=2"});
  const harness::ProcessResult ran = ksweep({"run", join("step", "study.txt")});
  EXPECT_EQ(ran.status, 0) << ran.out << ran.err;
  const auto cases = shown("step");
  EXPECT_EQ(cases.at("cooler_002h1"), (std::vector<std::string>{"done", "cooler_001", ""}));
  EXPECT_EQ(cases.at("cooler_002"), (std::vector<std::string>{"done", "cooler_002h1", ""}));
  EXPECT_EQ(cases.at("cooler_003h1"), (std::vector<std::string>{"done", "cooler_002", ""}));
  EXPECT_EQ(cases.at("cooler_003"), (std::vector<std::string>{"done", "cooler_003h1", ""}));
  EXPECT_EQ(read(join("step", "cooler_003h1.kspdf")), "375\n");
  const std::string shown_case = ksweep({"show", join("step", "study.txt"), "cooler_003"}).out;
  EXPECT_NE(shown_case.find(harness::text_mode("started from: cooler_003h1\n")), std::string::npos) << shown_case;
  EXPECT_NE(ksweep({"status", join("step", "study.txt")}).out.find("cooler_002h1 (added)"), std::string::npos);
  ASSERT_EQ(ksweep({"report", join("step", "study.txt")}).status, 0);
  const std::string page = read(join(join("step", "study.txt.sweep"), "report.html"));
  EXPECT_NE(page.find("<th>start case"), std::string::npos);
  EXPECT_NE(page.find("cooler_002h1 (added)"), std::string::npos);
}

// /nearest: past a case made to fail on purpose, its chain goes on from the
// nearest done case before it; without it the rest of the chain is not run.
TEST_F(Chain, NearestGoesOnPastAFailure) {
  for (const char* chain : {"/chain=T/nearest", "/chain=T"}) {
    const std::string folder = chain[8] ? "nearest" : "plain";
    harness::make_dir(in_run(folder));
    put(join(folder, "t.csv"), "T,FAIL\n300,print -\n310,print -\n320,cod KORCOD=16\\nKORRTYP=2\\n\n330,print -\n340,print -\n");
    grid(folder, std::string(kConverge) + "standin: {FAIL}\n", {join(folder, "t.csv"), chain});
    ksweep({"run", join(folder, "study.txt")});
    const auto cases = shown(folder);
    EXPECT_EQ(cases.at("cooler_003")[0], "failed") << chain;
    if (chain[8]) {
      EXPECT_EQ(cases.at("cooler_004"), (std::vector<std::string>{"done", "cooler_002", ""}));
      EXPECT_EQ(cases.at("cooler_005"), (std::vector<std::string>{"done", "cooler_004", ""}));
    } else {
      EXPECT_EQ(cases.at("cooler_004")[0], "not run");
      EXPECT_EQ(cases.at("cooler_005")[0], "not run");
    }
  }
}

}  // namespace
