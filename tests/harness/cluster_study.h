// Helpers of the tests that submit a study to a real cluster (tests/slurm/,
// tests/gridengine/): a study of the stand-in's inputs, its status rows,
// the wait until no case is queued, the processes left in a folder, and
// the environment of the test Grid Engine cell.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/harness/harness.h"
#include "tests/harness/sweep_study.h"

namespace cluster_study {

using harness::join;
using sweep_study::Row;

// A study of the stand-in inputs and a case file naming them in order, one
// folder after another.
struct StudyCase {
  std::string folder, runid;
  std::vector<std::string> directives;
};
inline void write_study(const std::string& dir, const std::string& case_file, const std::vector<StudyCase>& cases) {
  std::string text, folder = ".";
  for (const StudyCase& c : cases) {
    harness::make_dir(join(dir, c.folder));
    harness::write_input(join(join(dir, c.folder), c.runid + ".inp"), c.directives);
    if (c.folder != folder) text += "cd \"" + (folder == "." ? c.folder : "../" + c.folder) + "\"\n";
    folder = c.folder;
    text += "korva " + c.runid + "\n";
  }
  harness::write_file(join(dir, case_file), text);
}

// An installation in root/top, registered for the programs the tests start.
inline void install_site(const std::string& root) {
  const std::string top = join(root, "top");
  harness::make_dir(top);
  harness::make_installation(top);
  harness::Registry registry;
  registry.product_top = top;
  harness::set_registry(registry);
}

// Cases that stamp their start and end around a sleep, and the most of
// them that ran at once by those stamps.
inline std::vector<StudyCase> stamped_cases(int count, int sleep_ms) {
  std::vector<StudyCase> cases;
  for (int i = 0; i < count; ++i) {
    const std::string runid = "p" + std::to_string(i);
    cases.push_back({".", runid, {"stamp " + runid + ".start", "sleep " + std::to_string(sleep_ms),
                                  "stamp " + runid + ".end", harness::kFinished}});
  }
  return cases;
}
inline int most_at_once(const std::string& dir, const std::vector<StudyCase>& cases) {
  std::vector<std::pair<long long, int>> events;  // time, +1 start / -1 end
  for (const StudyCase& c : cases) {
    events.push_back({std::stoll(harness::read_file(join(dir, c.runid + ".start"))), 1});
    events.push_back({std::stoll(harness::read_file(join(dir, c.runid + ".end"))), -1});
  }
  std::sort(events.begin(), events.end());
  int running = 0, most = 0;
  for (const auto& event : events) most = std::max(most, running += event.second);
  return most;
}

// The study of a cancel in the middle, for three tasks of two cases: one
// case done, three running (they stamp "started" in their folder), two
// waiting in their tasks.
inline std::vector<StudyCase> cancel_study() {
  const std::vector<std::string> sleeper{"stamp started", "sleep 600000", harness::kFinished};
  return {{"t0", "quick", {harness::kFinished}}, {"t0", "s1", sleeper}, {"t1", "s2", sleeper},
          {"t1", "w3", {harness::kFinished}},    {"t2", "s4", sleeper}, {"t2", "w5", {harness::kFinished}}};
}
inline const char* const kCancelRunning[] = {"t0/s1", "t1/s2", "t2/s4"};
inline const char* const kCancelWaiting[] = {"t1/w3", "t2/w5"};

inline std::map<std::string, Row> status_of(const std::string& dir, const std::string& case_file) {
  return sweep_study::tsv_rows(harness::run_program(harness::ksweep_exe(), {"status", case_file, "/tsv"}, dir).out);
}

// Polls status until no case is pending or running; false after limit
// seconds.
inline bool settled(const std::string& dir, const std::string& case_file, int limit, std::map<std::string, Row>& rows) {
  for (int waited = 0; waited < limit * 4; ++waited) {
    rows = status_of(dir, case_file);
    if (!rows.empty() && std::none_of(rows.begin(), rows.end(), [](const auto& r) {
          return r.second.at("outcome") == "pending" || r.second.at("outcome") == "running";
        }))
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  return false;
}

// The processes whose working folder is inside dir: what korva and its
// engine would be, were they left running.
inline std::vector<std::string> processes_in(const std::string& dir) {
  std::vector<std::string> found;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string cwd = std::filesystem::read_symlink(entry.path() / "cwd", ec).string();
    if (!ec && cwd.compare(0, dir.size(), dir) == 0) found.push_back(entry.path().filename().string());
  }
  return found;
}

// Waits up to 10 s for every process in dir to end, and says which did not
// (an empty list when none is left); a korva left so holds its run lock.
inline std::vector<std::string> left_running(const std::string& dir, const std::vector<StudyCase>& cases) {
  for (int waited = 0; waited < 100 && !processes_in(dir).empty(); ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  std::vector<std::string> left = processes_in(dir);
  for (const StudyCase& c : cases)
    if (sweep_study::lock_held(join(join(dir, c.folder), c.runid + ".lck"))) left.push_back(c.runid + ".lck");
  return left;
}

inline std::string parent_of(const std::string& pid) {
  // A process listed a moment ago may have ended since: it has none.
  const std::string stat = harness::read_file("/proc/" + pid + "/stat");
  if (stat.rfind(')') == std::string::npos) return std::string();
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string state, parent;
  fields >> state >> parent;
  return parent;
}

// Kills the task running the korva of runid in dir, as a node that fails
// would: the task's ksweep first, then its korva and the engine; the tasks
// of the other cases (still in theirs on a busy machine) are left alone.
// False when no such task is found.
inline bool kill_task_of(const std::string& dir, const std::string& runid) {
  std::string task, korva;
  for (const std::string& pid : processes_in(dir)) {
    const std::string parent = parent_of(pid);
    if (harness::read_file("/proc/" + pid + "/cmdline").find(std::string(1, '\0') + runid) != std::string::npos &&
        harness::read_file("/proc/" + parent + "/cmdline").find(std::string("\0task\0", 6)) != std::string::npos) {
      task = parent;
      korva = pid;
    }
  }
  if (task.empty()) return false;
  // The engine is found before any kill: once korva is gone, it is no
  // longer korva's child.
  std::vector<std::string> engine;
  for (const std::string& pid : processes_in(dir))
    if (parent_of(pid) == korva) engine.push_back(pid);
  if (kill(std::stoi(task), SIGKILL) != 0) return false;
  kill(std::stoi(korva), SIGKILL);
  for (const std::string& pid : engine) kill(std::stoi(pid), SIGKILL);
  return true;
}

// Exports what the clients of the test cell need (SGE_ROOT, SGE_CELL, its
// ports), from the env file that tests/gridengine/cell.sh wrote in the
// folder KORVA_GRIDENGINE_CELL names: lines "NAME=VALUE; export NAME".
// False when there is none.
inline bool use_gridengine_cell() {
  const char* cell = std::getenv("KORVA_GRIDENGINE_CELL");
  if (!cell || !harness::exists(join(cell, "env"))) return false;
  for (const std::string& line : harness::lines_of(harness::read_file(join(cell, "env")))) {
    const std::size_t equals = line.find('='), end = line.find(';');
    if (equals == std::string::npos || end == std::string::npos || end < equals) return false;
    setenv(line.substr(0, equals).c_str(), line.substr(equals + 1, end - equals - 1).c_str(), 1);
  }
  return true;
}

// Each case of dir/study.txt as status shows it, "runid outcome from
// added", in runid order; with added_lines, the lines of the added cases
// there, in order.
inline std::vector<std::string> chain_rows(const std::string& dir, std::vector<int>* added_lines = nullptr) {
  std::vector<std::string> shown;
  if (added_lines) added_lines->clear();
  for (auto& [name, r] : status_of(dir, "study.txt")) {
    shown.push_back(r["runid"] + " " + r["outcome"] + " " + r["from"] + " " + r["added"]);
    if (added_lines && r["added"] == "yes") added_lines->push_back(std::stoi(r["line"]));
  }
  if (added_lines) std::sort(added_lines->begin(), added_lines->end());
  return shown;
}

// A continuation study whose steps are halved on a cluster: two chains
// (P=1,2) of one step from a cold start at 300 to 400, which the stand-in
// engine converges only within 30 of its start (grid T=300,400 /chain=T
// /halve=1). Submitted (ksweep: the cluster's, in dir), each step fails, and
// so does the case added halfway (350). With /halve=3 and submitted again,
// the tasks go on from the cases of the first submission (the chains' start
// cases are not submitted again, nor the first added case's), and add cases
// to the one file of added cases at the same time: their blocks neither mix
// nor share a line.
inline void check_halved_chains(const std::string& dir,
                                const std::function<harness::ProcessResult(std::vector<std::string>)>& ksweep) {
  harness::write_file(join(dir, "cooler.inp"), "TITLE P={P}\nstandin: converge {T} 30 300\n");
  const harness::ProcessResult grid =
      ksweep({"grid", "cooler.inp", "P=1,2", "T=300,400", "/chain=T", "/halve=1", "/out=study.txt"});
  ASSERT_EQ(grid.status, 0) << grid.err;
  std::vector<int> added_lines;
  const auto rows = [&] { return chain_rows(dir, &added_lines); };
  const harness::ProcessResult first = ksweep({"submit", "study.txt", "/wait"});
  EXPECT_EQ(first.status, 1) << first.out << first.err;
  EXPECT_EQ(rows(), (std::vector<std::string>{"cooler_001 done  ", "cooler_002 failed cooler_001 ",
                                              "cooler_002h1 failed cooler_001 yes", "cooler_003 done  ",
                                              "cooler_004 failed cooler_003 ", "cooler_004h1 failed cooler_003 yes"}));
  std::string text = harness::read_file(join(dir, "study.txt"));
  text.replace(text.find("/halve=1"), 8, "/halve=3");
  harness::write_file(join(dir, "study.txt"), text);
  const harness::ProcessResult second = ksweep({"submit", "study.txt", "/wait"});
  EXPECT_EQ(second.status, 0) << second.out << second.err;
  EXPECT_NE(second.out.find("10 cases: 10 done"), std::string::npos) << second.out;
  EXPECT_EQ(rows(), (std::vector<std::string>{
                        "cooler_001 done  ", "cooler_002 done cooler_002h3 ", "cooler_002h1 done cooler_002h2 yes",
                        "cooler_002h2 done cooler_001 yes", "cooler_002h3 done cooler_002h1 yes", "cooler_003 done  ",
                        "cooler_004 done cooler_004h3 ", "cooler_004h1 done cooler_004h2 yes",
                        "cooler_004h2 done cooler_003 yes", "cooler_004h3 done cooler_004h1 yes"}));
  EXPECT_EQ(added_lines, (std::vector<int>{2, 4, 6, 8, 10, 12}));
}

}  // namespace cluster_study
