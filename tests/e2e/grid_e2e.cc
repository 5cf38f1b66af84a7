// ksweep grid and table against the stand-in engine: a parametric study
// from a template to a table of answers, tables and lists of values, a
// grid made again with more values, and the case file's cd lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/child.h"
#include "platform/platform.h"
#include "tests/harness/site.h"
#include "tests/harness/sweep_study.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

using harness::join;

using Grid = sweep_study::GridSite;

using sweep_study::csv_rows;

// The template's stand-in lines: a finished run whose report holds
// "Duty: T*P".
const char* const kTemplate =
    "title cooler at T={T} K and P={P} bar {{kept braces}}\r\n"
    "standin: cod KORCOD=1\\nKORRTYP=2\\n\r\n"
    "standin: product Duty: {T} {P}\r\n";

// The done-when scenario: a 4 x 3 grid from one template, run with the
// stand-in, and a table that holds the parameters, the outcome and the
// report's value of every case.
TEST_F(Grid, FromATemplateToATableOfAnswers) {
  harness::make_dir(in_run("cases"));
  put(join("cases", "cooler.inp"), kTemplate);
  const harness::ProcessResult grid = ksweep({"grid", join("cases", "cooler.inp"), "T=300:375:25", "P=1,2.5,5", "/batch"});
  ASSERT_EQ(grid.status, 0) << grid.err;
  EXPECT_EQ(grid.err, "");
  const std::vector<std::string> lines = harness::lines_of(grid.out);
  ASSERT_EQ(lines.size(), 1u + 2 * 12) << grid.out;
  EXPECT_EQ(lines[0], "cd cases");
  EXPECT_EQ(lines[1], "param T=300 P=1");
  EXPECT_EQ(lines[2], "korva cooler_001 /batch");
  EXPECT_EQ(lines[23], "param T=375 P=5");
  EXPECT_EQ(lines[24], "korva cooler_012 /batch");
  // Each input is the template filled, byte for byte.
  EXPECT_EQ(read(join("cases", "cooler_005.inp")),
            "title cooler at T=325 K and P=2.5 bar {kept braces}\r\n"
            "standin: cod KORCOD=1\\nKORRTYP=2\\n\r\n"
            "standin: product Duty: 325 2.5\r\n");
  put("study.txt", "value duty rep Duty:\n" + grid.out);
  // The case file status makes of the cases not done is this one again.
  EXPECT_EQ(ksweep({"status", "study.txt", "/casefile"}).out, harness::text_mode("value duty rep Duty:\n") + grid.out);

  const harness::ProcessResult run = ksweep({"run", "study.txt", "/jobs=4"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  const harness::ProcessResult table = ksweep({"table", "study.txt"});
  ASSERT_EQ(table.status, 0) << table.err;
  EXPECT_EQ(harness::lines_of(table.out).at(0), "line,folder,runid,T,P,outcome,attempts,code,runtype,wall,host,duty");
  EXPECT_NE(table.out.find("\r\n"), std::string::npos);  // RFC 4180 line ends
  const std::vector<sweep_study::Row> rows = csv_rows(table.out);
  ASSERT_EQ(rows.size(), 12u);
  std::set<std::string> seen;
  for (const sweep_study::Row& row : rows) {
    seen.insert(row.at("T") + "/" + row.at("P"));
    EXPECT_EQ(row.at("outcome"), "done") << row.at("runid");
    EXPECT_EQ(row.at("code"), "1") << row.at("runid");
    EXPECT_EQ(row.at("attempts"), "1") << row.at("runid");
    ASSERT_FALSE(row.at("duty").empty()) << row.at("runid");
    EXPECT_DOUBLE_EQ(std::strtod(row.at("duty").c_str(), nullptr),
                     std::strtod(row.at("T").c_str(), nullptr) * std::strtod(row.at("P").c_str(), nullptr))
        << row.at("runid");
  }
  EXPECT_EQ(seen.size(), 12u);

  // One JSON object a line, the same values.
  const std::vector<std::string> json = harness::lines_of(ksweep({"table", "study.txt", "/json"}).out);
  ASSERT_EQ(json.size(), 12u);
  EXPECT_NE(json[4].find("\"runid\":\"cooler_005\",\"parameters\":{\"T\":\"325\",\"P\":\"2.5\"},\"outcome\":\"done\","
                         "\"attempts\":1,\"code\":1,\"runtype\":2,"),
            std::string::npos)
      << json[4];
  EXPECT_NE(json[4].find("\"values\":{\"duty\":812.5}}"), std::string::npos) << json[4];
  // The study's page has them too: its CSV is the table.
  ASSERT_EQ(ksweep({"report", "study.txt"}).status, 0);
  EXPECT_EQ(read(join("study.txt.sweep", "report.csv")), table.out);
  // status and show give the parameters too, show the values read.
  const auto status = sweep_study::tsv_rows(ksweep({"status", "study.txt", "/tsv"}).out);
  EXPECT_EQ(status.at("cases/cooler_005").at("params"), "T=325 P=2.5");
  const harness::ProcessResult show = ksweep({"show", "study.txt", "cooler_005"});
  EXPECT_NE(show.out.find(harness::text_mode("parameters: T=325 P=2.5\nvalue duty: 812.5\n")), std::string::npos)
      << show.out;
}

// The case files of grid, list and status /casefile run from where they are
// saved: their cd lines lead from the folder of the file of /out, or of the
// file standard output is redirected into, else from the working folder.
TEST_F(Grid, CdLinesLeadFromTheCaseFilesFolder) {
  const std::string s(1, platform::kNativeSeparator);
  harness::make_dir(in_run("templates"));
  harness::make_dir(in_run("studies"));
  put(join("templates", "t.inp"), "title t {X}\nstandin: cod KORCOD={X}\\n\n");
  const std::string grid_body = "param X=1\nkorva t_001\nparam X=8\nkorva t_002\n";
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string body;  // after the cd line
  } writers[] = {
      {"grid", {"grid", join("templates", "t.inp"), "X=1,8"}, grid_body},
      {"list", {"list", join("templates", "t_*.inp")}, "korva t_001\nkorva t_002\n"},
      {"status", {"status", join("studies", "grid.txt"), "/casefile"}, grid_body},
  };
  const std::string from_studies = "cd .." + s + "templates\n", from_here = "cd templates\n";
  for (const auto& w : writers) {
    const std::string name = w.name;
    std::vector<std::string> args = w.args;
    args.push_back("/out=" + join("studies", name + ".txt"));
    const harness::ProcessResult out = ksweep(args);
    EXPECT_EQ(out.status, w.name == std::string("status") ? 1 : 0) << name << out.err;
    EXPECT_EQ(out.out, "") << name;
    EXPECT_EQ(read(join("studies", name + ".txt")), harness::text_mode(from_studies + w.body)) << name;
    // Redirected into a file of another folder, or of this one.
    const std::string redirected = join("studies", name + "-redirected.txt");
    harness::run_program_into(in_run(redirected), harness::ksweep_exe(), w.args, site.run);
    EXPECT_EQ(read(redirected), harness::text_mode(from_studies + w.body)) << name;
    harness::run_program_into(in_run(name + "-here.txt"), harness::ksweep_exe(), w.args, site.run);
    EXPECT_EQ(read(name + "-here.txt"), harness::text_mode(from_here + w.body)) << name;
    // To a pipe or a terminal: from the working folder.
    EXPECT_EQ(ksweep(w.args).out, harness::text_mode(from_here + w.body)) << name;
    for (const std::string& file : {join("studies", name + ".txt"), redirected, name + "-here.txt"}) {
      const harness::ProcessResult status = ksweep({"status", file});
      EXPECT_EQ(status.err, "") << file;
      EXPECT_NE(status.out.find("2 cases: 2 not run"), std::string::npos) << file << "\n" << status.out;
    }
  }
  // Run from the study's own folder, the cases are the inputs of templates.
  harness::ProcessResult run =
      harness::run_program(harness::ksweep_exe(), {"run", "grid.txt"}, in_run("studies"));
  EXPECT_NE(run.out.find("2 cases: 1 done, 1 failed"), std::string::npos) << run.out << run.err;

  // grid /out over a case file keeps its value lines; a refused one leaves
  // it as it was, and nothing beside it.
  const std::string study = join("studies", "grid.txt");
  put(study, "value code sta KORCOD=\n" + read(study));
  ASSERT_EQ(ksweep({"grid", join("templates", "t.inp"), "X=1,8,9", "/out=" + study}).status, 0);
  const std::string kept = harness::text_mode("value code sta KORCOD=\n" + from_studies + grid_body +
                                              "param X=9\nkorva t_003\n");
  EXPECT_EQ(read(study), kept);
  const std::vector<std::string> before = harness::list_dir(in_run("studies"));
  EXPECT_EQ(ksweep({"grid", join("templates", "t.inp"), "X=1,8", "Y=2", "/out=" + study}).status, 1);
  EXPECT_EQ(ksweep({"grid", join("templates", "t.inp"), "X=1", "/out=" + join("templates", "t_001.inp")}).err,
            harness::text_mode("Error: " + join("templates", "t.inp") + ": the input of case 1 would be the case file of /out\n"));
  EXPECT_EQ(read(study), kept);
  EXPECT_EQ(harness::list_dir(in_run("studies")), before);
  // A case file that cannot be written is found before any input is.
  const harness::ProcessResult nowhere =
      ksweep({"grid", join("templates", "t.inp"), "X=4", "/out=" + join("nowhere", "s.txt")});
  EXPECT_EQ(nowhere.status, 1);
  EXPECT_EQ(nowhere.err.rfind("Error: cannot write the case file " + join("nowhere", "s.txt") + ": ", 0), 0u)
      << nowhere.err;
  EXPECT_EQ(read(join("templates", "t_001.inp")), "title t 1\nstandin: cod KORCOD=1\\n\n");
}

// A table and a list make every combination; a second grid with more
// values writes only what is new and leaves the unchanged inputs as they
// were.
TEST_F(Grid, TablesListsAndAGridMadeAgain) {
  put("t.inp", "feed={FEED} T={T}\n");
  put("feeds.csv", "FEED\n\"crude, light\"\n\"say \"\"x\"\"\"\n");
  harness::ProcessResult r = ksweep({"grid", "t.inp", "feeds.csv", "T=1,2", "/runid=f_{T}_{T}x", "/into=out"});
  EXPECT_EQ(r.status, 1);
  r = ksweep({"grid", "t.inp", "feeds.csv", "T=1,2", "/into=out"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, harness::text_mode("cd out\n"
                                      "param \"FEED=crude, light\" T=1\nkorva t_001\n"
                                      "param \"FEED=crude, light\" T=2\nkorva t_002\n"
                                      "param \"FEED=say \\\"x\\\"\" T=1\nkorva t_003\n"
                                      "param \"FEED=say \\\"x\\\"\" T=2\nkorva t_004\n"));
  EXPECT_EQ(read(join("out", "t_003.inp")), "feed=say \"x\" T=1\n");
  // Their table before any run: fields quoted for CSV, escaped for JSON.
  put("feeds.txt", r.out);
  const std::vector<std::string> csv = harness::lines_of(ksweep({"table", in_run("feeds.txt")}).out);
  ASSERT_EQ(csv.size(), 5u);
  EXPECT_EQ(csv[0], "line,folder,runid,FEED,T,outcome,attempts,code,runtype,wall,host");
  EXPECT_EQ(csv[1], "3,out,t_001,\"crude, light\",1,not run,0,,,,");
  EXPECT_EQ(csv[3], "7,out,t_003,\"say \"\"x\"\"\",1,not run,0,,,,");
  const std::vector<std::string> json = harness::lines_of(ksweep({"table", "feeds.txt", "/json"}).out);
  ASSERT_EQ(json.size(), 4u);
  EXPECT_EQ(json[2], "{\"line\":7,\"folder\":\"out\",\"runid\":\"t_003\",\"parameters\":{\"FEED\":\"say \\\"x\\\"\",\"T\":\"1\"},"
                     "\"outcome\":\"not run\",\"attempts\":0,\"code\":null,\"runtype\":null,\"wall\":null,\"host\":\"\","
                     "\"values\":{}}");

  put("u.inp", "T={T}\n");
  // The template named by its absolute path (on posix it begins with "/").
  ASSERT_EQ(ksweep({"grid", in_run("u.inp"), "T=1,2", "/runid=u{T}"}).status, 0);
  const platform::FileStamp kept = platform::file_stamp(in_run("u1.inp"));
  harness::write_file(in_run("u2.inp"), "changed by hand\n");
  const platform::FileStamp by_hand = platform::file_stamp(in_run("u2.inp"));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const std::vector<std::string> before = harness::list_dir(site.run);
  r = ksweep({"grid", "u.inp", "T=1,2,3", "/runid=u{T}"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(harness::lines_of(r.out).size(), 6u);
  EXPECT_EQ(platform::file_stamp(in_run("u1.inp")), kept);
  EXPECT_EQ(read("u2.inp"), "T=2\n");
  EXPECT_EQ(read("u3.inp"), "T=3\n");
  // An input that changes is written aside and renamed into place (a grid
  // stopped part way leaves none half-written): another file, and nothing
  // left beside it.
  EXPECT_NE(platform::file_stamp(in_run("u2.inp")).index, by_hand.index);
  std::vector<std::string> after = before;
  after.push_back("u3.inp");
  std::sort(after.begin(), after.end());
  EXPECT_EQ(harness::list_dir(site.run), after);
}

#ifndef _WIN32
// An interrupt while grid writes its inputs stops it: the case file of
// /out is left as it was, no copy of it aside, and ksweep ends as
// interrupted. The first input is a pipe that grid reads (it compares what
// an input holds before writing it): grid waits there, the case file's copy
// open aside, until the interrupt has come.
TEST_F(Grid, AnInterruptLeavesTheCaseFileAsItWas) {
  put("t.inp", "T={T}\n");
  put("study.txt", "value duty rep Duty:\n");
  ASSERT_EQ(::mkfifo(in_run("t_001.inp").c_str(), 0644), 0);
  sweep_study::Background grid;
  ASSERT_TRUE(grid.start(site.run, {"grid", "t.inp", "T=1,2,3", "/out=study.txt"}));
  const auto aside = [&] {
    std::vector<std::string> names;
    for (const std::string& name : harness::list_dir(site.run))
      if (name.starts_with("study.txt.")) names.push_back(name);
    return names;
  };
  for (int waited = 0; waited < 600 && aside().empty(); ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(aside().size(), 1u);
  ASSERT_TRUE(platform::interrupt_child(grid.child, false));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // Lets grid read the pipe, when it is still there to read it.
  if (const int fd = ::open(in_run("t_001.inp").c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) ::close(fd);
  ASSERT_TRUE(grid.wait(60));
  EXPECT_EQ(platform::interrupt_of(grid.end), SIGINT) << grid.end.exit_status << " " << grid.end.signal;
  EXPECT_EQ(read("study.txt"), "value duty rep Duty:\n");
  EXPECT_EQ(aside(), std::vector<std::string>{});
}
#endif

}  // namespace
