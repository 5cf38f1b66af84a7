// Where ksweep grid puts its cases: the folders their values name,
// subfolders of a thousand, a folder for each case, and a grid made again
// into them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/harness/site.h"
#include "tests/harness/sweep_study.h"

namespace {

using harness::join;

using Grid = sweep_study::GridSite;

using sweep_study::csv_rows;

// /into with placeholders puts each case in the folder its values name:
// the folders made, a cd line only where the folder changes from the case
// before, and a runid free to recur in other folders; korva runs them as
// the case file says.
TEST_F(Grid, EachCaseInTheFolderItsValuesName) {
  const std::string s(1, platform::kNativeSeparator);
  put("t.inp", "standin: cod KORCOD=1\\nKORRTYP=2\\n\nstandin: product Duty: {T} {P}\n");
  const struct {
    std::vector<std::string> args;
    std::string cases;                // the case file of /out
    std::vector<std::string> inputs;  // of the cases, in order
  } grids[] = {
      {{"T=1,2", "P=3,4", "/into=case_{T}", "/runid=p{P}"},
       "cd case_1\nparam T=1 P=3\nkorva p3\nparam T=1 P=4\nkorva p4\n"
       "cd .." + s + "case_2\nparam T=2 P=3\nkorva p3\nparam T=2 P=4\nkorva p4\n",
       {join("case_1", "p3.inp"), join("case_1", "p4.inp"), join("case_2", "p3.inp"), join("case_2", "p4.inp")}},
      // Nested, below a folder of no placeholder; runids by number.
      {{"T=1,2", "P=5", "/into=" + join("nest", "T{T}") + s + "P{P}"},
       "cd nest" + s + "T1" + s + "P5\nparam T=1 P=5\nkorva t_001\n"
       "cd .." + s + ".." + s + "T2" + s + "P5\nparam T=2 P=5\nkorva t_002\n",
       {join(join(join("nest", "T1"), "P5"), "t_001.inp"), join(join(join("nest", "T2"), "P5"), "t_002.inp")}},
      // Folders of the faster parameter alternate, each cd'd to anew; braces
      // written twice are a brace of the name.
      {{"T=1,2", "P=6,7", "/into=P{P}{{x}}", "/runid=t{T}"},
       "cd P6{x}\nparam T=1 P=6\nkorva t1\ncd .." + s + "P7{x}\nparam T=1 P=7\nkorva t1\n"
       "cd .." + s + "P6{x}\nparam T=2 P=6\nkorva t2\ncd .." + s + "P7{x}\nparam T=2 P=7\nkorva t2\n",
       {join("P6{x}", "t1.inp"), join("P7{x}", "t1.inp"), join("P6{x}", "t2.inp"), join("P7{x}", "t2.inp")}},
  };
  for (const auto& g : grids) {
    std::vector<std::string> args{"grid", "t.inp"};
    args.insert(args.end(), g.args.begin(), g.args.end());
    args.push_back("/out=study.txt");
    const harness::ProcessResult r = ksweep(args);
    const std::string name = g.args.back();
    ASSERT_EQ(r.status, 0) << name << r.err;
    EXPECT_EQ(read("study.txt"), harness::text_mode(g.cases)) << name;
    const std::vector<std::string> lines = harness::lines_of(g.cases);
    // Each input holds its own case's values, in the folder they name.
    std::size_t k = 0;
    for (const std::string& line : lines) {
      if (!line.starts_with("param ")) continue;
      ASSERT_LT(k, g.inputs.size()) << name;
      const std::string T = line.substr(line.find("T=") + 2, 1), P = line.substr(line.find("P=") + 2, 1);
      EXPECT_EQ(read(g.inputs[k++]), "standin: cod KORCOD=1\\nKORRTYP=2\\n\nstandin: product Duty: " + T + " " + P + "\n")
          << name;
    }
    EXPECT_EQ(k, g.inputs.size()) << name;
    // korva runs them where they are: one runid in two folders is two cases.
    put("study.txt", read("study.txt") + "value duty rep Duty:\n");
    const harness::ProcessResult run = ksweep({"run", "study.txt", "/jobs=2"});
    EXPECT_EQ(run.status, 0) << name << run.out << run.err;
    const std::vector<sweep_study::Row> rows = csv_rows(ksweep({"table", "study.txt"}).out);
    EXPECT_EQ(rows.size(), g.inputs.size()) << name;
    for (const sweep_study::Row& row : rows) {
      EXPECT_EQ(row.at("outcome"), "done") << name << row.at("folder");
      EXPECT_EQ(std::strtod(row.at("duty").c_str(), nullptr),
                std::strtod(row.at("T").c_str(), nullptr) * std::strtod(row.at("P").c_str(), nullptr))
          << name << row.at("folder");
    }
    std::remove(in_run("study.txt").c_str());
    harness::remove_tree(in_run("study.txt.sweep"));
  }
}

// The folder below the run folder that a case file's lines are in after a
// cd of step, as components.
void step_into(std::vector<std::string>& at, const std::string& step) {
  std::string part;
  for (std::size_t i = 0; i <= step.size(); ++i) {
    if (i < step.size() && step[i] != '/' && step[i] != '\\') {
      part += step[i];
      continue;
    }
    if (part == ".." && !at.empty()) at.pop_back();
    else if (!part.empty() && part != ".") at.push_back(part);
    part.clear();
  }
}

std::string slashed(const std::vector<std::string>& parts, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += (i ? "/" : "") + parts[i];
  return text;
}

// A folder given more than 1000 cases holds them in numbered subfolders of
// 1000 each, so that with the six files each run leaves beside its input no
// folder holds much more than 7000 entries; /folder-per-case gives each case
// a folder of its own, within those. The case file's cd lines walk them in
// order, to inputs that hold their own case's values, and list of the
// subfolders' inputs walks them the same way.
TEST_F(Grid, LargeStudiesGoInSubfoldersOfAThousand) {
  const struct {
    std::vector<std::string> args;
    // The folders that hold inputs (of folders that hold one input each, for
    // /folder-per-case), "/" between names, and how many each holds.
    std::map<std::string, std::size_t> folders;
    std::vector<std::string> cds;  // the first cd lines, "/" between names
    std::string list;              // a pattern of list that finds every input, or none
  } grids[] = {
      {{"T=1:1000:1", "P=1", "/into=out"}, {{"out", 1000}}, {"cd out"}, ""},
      {{"T=1:1001:1", "P=1", "/into=out"}, {{"out/0000", 1000}, {"out/0001", 1}}, {"cd out/0000", "cd ../0001"}, "out/*/*.inp"},
      // Placeholders name the folders, and a folder of more cases is split.
      {{"T=1:2:1", "P=1:600:1", "/into=T{T}"}, {{"T1", 600}, {"T2", 600}}, {"cd T1", "cd ../T2"}, ""},
      {{"T=1:2:1", "P=1:1200:1", "/into=T{T}", "/runid=p{P}"},
       {{"T1/0000", 1000}, {"T1/0001", 200}, {"T2/0000", 1000}, {"T2/0001", 200}},
       {"cd T1/0000", "cd ../0001", "cd ../../T2/0000", "cd ../0001"},
       ""},
      // Beside the template, with no /into.
      {{"T=1:2500:1", "P=1"}, {{"0000", 1000}, {"0001", 1000}, {"0002", 500}}, {"cd 0000", "cd ../0001", "cd ../0002"}, ""},
      {{"T=1:3:1", "P=1", "/into=out", "/folder-per-case"}, {{"out", 3}}, {"cd out/t_001", "cd ../t_002", "cd ../t_003"}, ""},
      {{"T=1:1001:1", "P=1", "/into=out", "/folder-per-case"},
       {{"out/0000", 1000}, {"out/0001", 1}},
       {"cd out/0000/t_0001", "cd ../t_0002"},
       "out/*/*/*.inp"},
  };
  int n = 0;
  for (const auto& g : grids) {
    const std::string dir = in_run("grid" + std::to_string(++n)), name = "grid " + std::to_string(n);
    harness::make_dir(dir);
    harness::write_file(harness::join(dir, "t.inp"), "T={T} P={P}\n");
    std::vector<std::string> args{"grid", "t.inp"};
    args.insert(args.end(), g.args.begin(), g.args.end());
    args.push_back("/out=study.txt");
    const harness::ProcessResult r = harness::run_program(harness::ksweep_exe(), args, dir);
    ASSERT_EQ(r.status, 0) << name << r.err;
    const bool per_case = g.args.back() == "/folder-per-case";
    std::vector<std::string> at, cds, walked;  // walked: the cd and korva lines
    std::map<std::string, std::size_t> folders;
    std::string values;
    for (const std::string& line : harness::lines_of(harness::read_file(harness::join(dir, "study.txt")))) {
      if (line.starts_with("cd ")) {
        step_into(at, line.substr(3));
        std::string shown = line;
        for (char& c : shown) c = c == '\\' ? '/' : c;
        cds.push_back(shown);
        walked.push_back(line);
      } else if (line.starts_with("param ")) {
        values = line.substr(6);
      } else if (line.starts_with("korva ")) {
        walked.push_back(line);
        const std::string runid = line.substr(6);
        std::string folder = dir;
        for (const std::string& part : at) folder = harness::join(folder, part);
        EXPECT_EQ(harness::read_file(harness::join(folder, runid + ".inp")), values + "\n") << name << " " << runid;
        if (per_case) {
          EXPECT_EQ(at.back(), runid) << name;
        }
        ++folders[slashed(at, at.size() - per_case)];
      }
    }
    EXPECT_EQ(folders, g.folders) << name;
    ASSERT_GE(cds.size(), g.cds.size()) << name;
    EXPECT_EQ(std::vector<std::string>(cds.begin(), cds.begin() + g.cds.size()), g.cds) << name;
    // Nothing else in those folders.
    for (const auto& [folder, count] : g.folders) {
      std::string path = harness::join(dir, folder);
      for (char& c : path) c = c == '/' ? platform::kNativeSeparator : c;
      EXPECT_EQ(harness::list_dir(path).size(), count) << name << " " << folder;
    }
    if (g.list.empty()) continue;
    const harness::ProcessResult listed = harness::run_program(harness::ksweep_exe(), {"list", g.list}, dir);
    ASSERT_EQ(listed.status, 0) << name << listed.err;
    EXPECT_EQ(harness::lines_of(listed.out), walked) << name;
  }
}

// Each case in a folder of its own runs there: its run's files beside its
// input and no other case's.
TEST_F(Grid, ACaseInAFolderOfItsOwnRunsThere) {
  put("t.inp", "standin: cod KORCOD=1\\nKORRTYP=2\\n\nstandin: product Duty: {T} 2\n");
  ASSERT_EQ(ksweep({"grid", "t.inp", "T=1,2", "/folder-per-case", "/into=cases", "/out=study.txt"}).status, 0);
  put("study.txt", read("study.txt") + "value duty rep Duty:\n");
  const harness::ProcessResult run = ksweep({"run", "study.txt"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  for (const char* runid : {"t_001", "t_002"}) {
    const std::vector<std::string> files = harness::list_dir(in_run(join("cases", runid)));
    EXPECT_GT(files.size(), 1u) << runid;
    for (const std::string& file : files)  // engine.args: the stand-in's
      EXPECT_TRUE(file == "engine.args" || file.starts_with(std::string(runid) + ".")) << file;
  }
  const std::vector<sweep_study::Row> rows = csv_rows(ksweep({"table", "study.txt"}).out);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].at("duty"), "4");
}

// A second grid with more values over the case file of the first keeps
// what it wrote: the inputs of the old cases untouched in their folders,
// done as they were, and only the new folder's cases to run.
TEST_F(Grid, AGridMadeAgainIntoFoldersKeepsWhatItWrote) {
  put("t.inp", "standin: cod KORCOD=1\\nKORRTYP=2\\n\nstandin: product Duty: {T} {P}\n");
  ASSERT_EQ(ksweep({"grid", "t.inp", "T=1,2", "P=3", "/into=T{T}", "/runid=p{P}", "/out=study.txt"}).status, 0);
  put("study.txt", "value duty rep Duty:\n" + read("study.txt"));
  ASSERT_EQ(ksweep({"run", "study.txt"}).status, 0);
  const std::string first = join("T1", "p3.inp");
  const platform::FileStamp kept = platform::file_stamp(in_run(first));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));

  const harness::ProcessResult again =
      ksweep({"grid", "t.inp", "T=1,2,5", "P=3", "/into=T{T}", "/runid=p{P}", "/out=study.txt"});
  ASSERT_EQ(again.status, 0) << again.err;
  const std::string s(1, platform::kNativeSeparator);
  EXPECT_EQ(read("study.txt"), harness::text_mode("value duty rep Duty:\ncd T1\nparam T=1 P=3\nkorva p3\n"
                                                  "cd .." + s + "T2\nparam T=2 P=3\nkorva p3\n"
                                                  "cd .." + s + "T5\nparam T=5 P=3\nkorva p3\n"));
  EXPECT_EQ(platform::file_stamp(in_run(first)), kept);
  const harness::ProcessResult run = ksweep({"run", "study.txt"});
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("2 of 3 cases done before, 1 to run"), std::string::npos) << run.out;
  const std::vector<sweep_study::Row> rows = csv_rows(ksweep({"table", "study.txt"}).out);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2].at("folder"), "T5");
  EXPECT_EQ(rows[2].at("duty"), "15");
  EXPECT_EQ(rows[0].at("attempts"), "1");
}

}  // namespace
