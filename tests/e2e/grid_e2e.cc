// ksweep grid and table against the stand-in engine: a parametric study
// from a template to a table of answers, its refusals, a grid made again
// with more values, and a case whose input changed running again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/harness/site.h"
#include "tests/harness/sweep_study.h"

namespace {

using harness::join;

class Grid : public SiteTest {
 protected:
  harness::ProcessResult ksweep(const std::vector<std::string>& args) const {
    return harness::run_program(harness::ksweep_exe(), args, site.run);
  }
};

// The rows of a CSV whose fields hold no comma, quote or line end, by
// column name.
std::vector<sweep_study::Row> csv_rows(const std::string& text) {
  std::vector<sweep_study::Row> rows;
  std::vector<std::string> header;
  for (std::string line : harness::lines_of(text)) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (std::size_t comma; (comma = line.find(',', from)) != std::string::npos; from = comma + 1)
      fields.push_back(line.substr(from, comma - from));
    fields.push_back(line.substr(from));
    if (header.empty()) {
      header = fields;
      continue;
    }
    sweep_study::Row row;
    for (std::size_t i = 0; i < header.size() && i < fields.size(); ++i) row[header[i]] = fields[i];
    rows.push_back(row);
  }
  return rows;
}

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

// Every refusal comes before anything is written, and says where.
TEST_F(Grid, RefusalsWriteNothing) {
  put("t.inp", "T={T}\nP={P}\n");
  put("bad.inp", "a\nb {T\n");
  put("rows.csv", "T,P\n1,2\n3\n");
  put("quote.csv", "T,P\n1,x\"y\n");
  put("lines.csv", "T\n1\n\"2\n3\"\n");
  put("empty.csv", "T,P\n");
  harness::make_dir(in_run("folder.csv"));
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> err;
  } cases[] = {
      {{"t.inp", "T=1,2"}, {"Error: t.inp line 2, column 3: no parameter gives {P}"}},
      {{"t.inp", "T=1", "P=2", "Q=3"}, {"Error: parameter Q (Q=3) is in no placeholder of t.inp"}},
      {{"bad.inp", "T=1"}, {"Error: bad.inp line 2, column 3: a { that no } closes on its line (write {{ for a brace)"}},
      {{"t.inp", "T=1,2", "P=1,2", "/runid=c{T}"},
       {"Error: /runid=c{T}: cases 1 (T=1 P=1) and 2 (T=1 P=2) both get the runid c1"}},
      {{"t.inp", "T=0.5", "P=1", "/runid=t{T}"},
       {"Error: /runid=t{T}: case 1 (T=0.5 P=1) gets the runid t0.5, which korva refuses: it holds \".\""}},
      {{"t.inp", "T=1", "P=1", "/runid=t{X}"}, {"Error: /runid=t{X}: column 2: no parameter gives {X}"}},
      {{"t.inp", "rows.csv"}, {"Error: rows.csv line 3, column 1: 1 field where the header has 2"}},
      {{"t.inp", "quote.csv"}, {"Error: quote.csv line 2, column 4: a quote inside a field that does not begin with one"}},
      {{"t.inp", "T=1:3:0", "P=1"}, {"Error: T=1:3:0: the step is 0"}},
      {{"t.inp", "T=1", "P=1", "T=2"}, {"Error: parameter T is given twice: in T=1 and in T=2"}},
      {{"t.inp", "missing.csv"}, {"Error: cannot read the table missing.csv: No such file or directory"}},
      {{"t.inp", "folder.csv"}, {"Error: cannot read the table folder.csv: Is a directory"}},
      {{"none.inp", "T=1"}, {"Error: cannot read the template none.inp: No such file or directory"}},
      {{"t.inp", "empty.csv"}, {"Error: empty.csv: no row of values after the header line"}},
      {{"t.inp", "T=1:1000:1", "P=0:1000:1"},
       {"Error: the parameters make 1001000 cases (1000 x 1001), more than the 1000000 a grid makes"}},
      {{"t.inp", "lines.csv", "P=1"},
       {"Error: lines.csv: the value of T in row 2 holds a line end, which a param line cannot hold"}},
      {{"t.inp", "T=1,2\n3", "P=1"}, {"Error: T: the list holds a line end, which a param line cannot hold"}},
      {{"t.inp", "T=1", "P=1", "/into"}, {"Error: /into needs a value: /into=..."}},
      {{"t.inp"}, {"Error: no parameters given (NAME=v1,v2, NAME=FROM:TO:STEP or a table file)"}},
      // A word that is no list and no file, a misspelt option, korva words
      // that korva would refuse.
      {{"t.inp", "T-in=1,2,3", "P=1"},
       {"Error: T-in=1,2,3, taken for a list as no file has that name: a list is NAME=v1,v2,... or "
        "NAME=FROM:TO:STEP, NAME of letters, digits and _"}},
      {{"t.inp", "T=1", "P=1", "/inot=x"}, {"Error: unknown option /inot=x for ksweep grid (did you mean /into=?)"}},
      {{"t.inp", "T=1", "P=1", "/batch", "/btach"},
       {"Error: unknown option /btach for ksweep grid (did you mean /batch?)"}},
      {{"t.inp", "T=1", "/batch", "P=1"}, {"Error: korva would refuse the words /batch P=1: unrecognized option: P=1"}},
      {{"t.inp", "T=1", "P=1", "/insert"},
       {"Error: korva would refuse the words /insert: incorrect or missing argument for option </insert>"}},
  };
  const std::vector<std::string> before = harness::list_dir(site.run);
  // With /out, a refusal leaves no case file either.
  for (const bool out : {false, true}) {
    for (const auto& c : cases) {
      std::vector<std::string> args{"grid"};
      args.insert(args.end(), c.args.begin(), c.args.end());
      if (out) args.push_back("/out=study.txt");
      const harness::ProcessResult r = ksweep(args);
      EXPECT_EQ(r.status, 1) << c.args[1];
      EXPECT_EQ(r.out, "") << c.args[1];
      EXPECT_EQ(harness::lines_of(r.err), c.err) << c.args[1];
      EXPECT_EQ(harness::list_dir(site.run), before) << c.args[1];
    }
  }
  // A refused grid redirected into the case file leaves it empty, and an
  // empty case file is refused in its turn.
  const harness::ProcessResult r = harness::run_program_into(in_run("study.txt"), harness::ksweep_exe(),
                                                             {"grid", "t.inp", "T=1,2"}, site.run);
  EXPECT_EQ(r.status, 1);
  const harness::ProcessResult run = ksweep({"run", "study.txt"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, harness::text_mode("Error: the case file study.txt holds no korva line\n"));
  EXPECT_FALSE(has("study.txt.sweep"));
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

// A folder name that a value makes and that cannot be one, a pattern that
// cannot be read, and one runid twice in one folder: refused before any
// folder or input is made, with the case and its value.
TEST_F(Grid, FoldersOfValuesThatCannotBeAreRefused) {
  put("t.inp", "T={T} P={P}\n");
  put("tab.csv", "T\n1\na\tb\n");
  const std::string too_long(256, 'n');
  struct Refusal {
    std::vector<std::string> args;
    std::string err;
  };
  std::vector<Refusal> refusals = {
      {{"T=1,..", "P=1", "/into=x/{T}"},
       "Error: /into=x/{T}: case 2 (T=.. P=1) gets the folder x/.., which grid refuses: the value of T makes the "
       "folder name \"..\""},
      {{"T=1,.", "P=1", "/into=x/{T}"},
       "Error: /into=x/{T}: case 2 (T=. P=1) gets the folder x/., which grid refuses: the value of T makes the folder "
       "name \".\""},
      {{"T=1,", "P=1", "/into=x/{T}/y"},
       "Error: /into=x/{T}/y: case 2 (T= P=1) gets the folder x//y, which grid refuses: the value of T leaves a folder "
       "name empty"},
      {{"T=1", "P=1,a/b", "/into=x{T}_{P}"},
       "Error: /into=x{T}_{P}: case 2 (T=1 P=a/b) gets the folder x1_a/b, which grid refuses: the value of P holds "
       "\"/\""},
      {{"T=1", "P=1,a\\b", "/into=x{P}"},
       "Error: /into=x{P}: case 2 (T=1 P=a\\b) gets the folder xa\\b, which grid refuses: the value of P holds "
       "\"\\\""},
      {{"tab.csv", "P=1", "/into=x{T}"},
       "Error: /into=x{T}: case 2 (\"T=a\tb\" P=1) gets the folder \"xa\tb\", which grid refuses: the value of T holds "
       "a control character"},
      {{"T=1," + too_long, "P=1", "/into=x{T}"},
       "Error: /into=x{T}: case 2 (T=" + too_long + " P=1) gets the folder x" + too_long +
           ", which grid refuses: the value of T makes a folder name longer than 255 bytes"},
      {{"T=1", "P=1", "/into=x{T"}, "Error: /into=x{T: column 2: a { that no } closes on its line (write {{ for a brace)"},
      {{"T=1", "P=1", "/into=x}"}, "Error: /into=x}: column 2: a } that no { opens (write }} for a brace)"},
      {{"T=1", "P=1", "/into=x{Q}"}, "Error: /into=x{Q}: column 2: no parameter gives {Q}"},
      {{"T=1,2", "P=1,2", "/into=x{T}", "/runid=r{T}"},
       "Error: /runid=r{T}: cases 1 (T=1 P=1) and 2 (T=1 P=2) both get the runid r1 in the folder x1"},
      // One folder however the values spell it.
      {{"T=1,2", "P=1", "/into=x{T}/../y", "/runid=r{P}"},
       "Error: /runid=r{P}: cases 1 (T=1 P=1) and 2 (T=2 P=1) both get the runid r1 in the folder x2/../y"},
  };
  if (platform::kNativeSeparator == '\\') {
    // What Windows refuses in a name, or keeps otherwise than as written.
    refusals.push_back({{"T=1,a:b", "P=1", "/into=x{T}"},
                        "Error: /into=x{T}: case 2 (T=a:b P=1) gets the folder xa:b, which grid refuses: the value of T "
                        "holds \":\""});
    refusals.push_back({{"T=1,a.", "P=1", "/into=x{T}"},
                        "Error: /into=x{T}: case 2 (T=a. P=1) gets the folder xa., which grid refuses: the value of T "
                        "makes the folder name xa., whose last \".\" Windows drops"});
    refusals.push_back({{"T=1,con", "P=1", "/into={T}"},
                        "Error: /into={T}: case 2 (T=con P=1) gets the folder con, which grid refuses: the value of T "
                        "makes the folder name con, which Windows keeps for a device"});
  }
  const std::vector<std::string> before = harness::list_dir(site.run);
  for (const Refusal& c : refusals) {
    std::vector<std::string> args{"grid", "t.inp"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const harness::ProcessResult r = ksweep(args);
    EXPECT_EQ(r.status, 1) << c.err;
    EXPECT_EQ(r.out, "") << c.err;
    EXPECT_EQ(r.err, harness::text_mode(c.err + "\n"));
    EXPECT_EQ(harness::list_dir(site.run), before) << c.err;
  }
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

// A done case runs again when its input or a data file its options name
// changed since, in a hand-written case file too; table reads the first or
// the last line, and gives an empty field where nothing matches.
TEST_F(Grid, AChangedInputRunsAgain) {
  harness::write_input(in_run("a.inp"), {"stamp a.ran", harness::kFinished, "product Duty: 2 3", "product Duty: 4 5"});
  harness::write_input(in_run("b.inp"), {"stamp b.ran", harness::kFinished});
  put("prices.dat", "1\n");
  put("study.txt", "korva a /ucost=prices\nkorva b\nvalue first rep Duty:\nvalue last rep Duty: /last\nvalue none rep Heat:\n");
  ASSERT_EQ(ksweep({"run", "study.txt"}).status, 0);
  std::remove(in_run("a.ran").c_str());
  std::remove(in_run("b.ran").c_str());
  harness::ProcessResult r = ksweep({"run", "study.txt"});
  EXPECT_NE(r.out.find("2 of 2 cases done before, 0 to run"), std::string::npos) << r.out;

  put("prices.dat", "2\n");
  r = ksweep({"run", "study.txt"});
  EXPECT_NE(r.out.find("1 of 2 cases done before, 1 to run"), std::string::npos) << r.out;
  EXPECT_TRUE(has("a.ran"));
  EXPECT_FALSE(has("b.ran"));
  std::remove(in_run("a.ran").c_str());
  harness::write_input(in_run("b.inp"), {"stamp b.ran", harness::kFinished, "print changed"});
  r = ksweep({"run", "study.txt"});
  EXPECT_NE(r.out.find("1 of 2 cases done before, 1 to run"), std::string::npos) << r.out;
  EXPECT_FALSE(has("a.ran"));
  EXPECT_TRUE(has("b.ran"));

  const std::vector<sweep_study::Row> rows = csv_rows(ksweep({"table", "study.txt"}).out);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].at("first"), "6");
  EXPECT_EQ(rows[0].at("last"), "20");
  EXPECT_EQ(rows[0].at("none"), "");
  EXPECT_EQ(rows[1].at("first"), "");
}

// One rule for every command: a case is done only when its record is of
// its words and of its inputs as they are now. A grid made again with other
// values rewrites the inputs that change: status, /failed, /casefile,
// table, show and the page tell those cases changed, with nothing of the
// earlier run, and run runs those alone. A line changed so that korva
// refuses it shows no value of the earlier run's report either. An engine
// that names no run type leaves the field empty (null in JSON, none in
// show).
TEST_F(Grid, ACaseIsDoneOnlyForItsWordsAndInputsAsTheyAreNow) {
  put("t.inp", "standin: cod KORCOD=1\\n\nstandin: product Duty: {X} 2\n");
  const auto grid = [&](const char* values) {
    const harness::ProcessResult r = ksweep({"grid", "t.inp", values, "/batch"});
    ASSERT_EQ(r.status, 0) << r.err;
    put("s.txt", r.out + "value duty rep Duty: /last\n");
  };
  const auto table = [&] {
    std::map<std::string, sweep_study::Row> rows;
    for (const sweep_study::Row& row : csv_rows(ksweep({"table", "s.txt"}).out)) rows[row.at("runid")] = row;
    return rows;
  };
  const auto status = [&](const std::vector<std::string>& more = {}) {
    std::vector<std::string> args{"status", "s.txt", "/tsv"};
    args.insert(args.end(), more.begin(), more.end());
    return sweep_study::tsv_rows(ksweep(args).out);
  };
  grid("X=1,2,3");
  ASSERT_EQ(ksweep({"run", "s.txt"}).status, 0);
  std::map<std::string, sweep_study::Row> rows = table();
  EXPECT_EQ(rows.at("t_002").at("duty"), "4");
  EXPECT_EQ(rows.at("t_002").at("runtype"), "");
  EXPECT_NE(ksweep({"table", "s.txt", "/json"}).out.find("\"code\":1,\"runtype\":null,"), std::string::npos);
  EXPECT_EQ(status().at("./t_002").at("runtype"), "");
  EXPECT_NE(ksweep({"show", "s.txt", "t_002"}).out.find("exit 0, code 1, run type none, wall "), std::string::npos);

  grid("X=1,6,7");
  harness::ProcessResult r = ksweep({"status", "s.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(harness::lines_of(r.out).back(), "3 cases: 1 done, 2 changed") << r.out;
  const std::map<std::string, sweep_study::Row> states = status();
  EXPECT_EQ(states.at("./t_001").at("outcome"), "done");
  for (const char* runid : {"t_002", "t_003"}) {
    const sweep_study::Row& row = states.at(std::string("./") + runid);
    EXPECT_EQ(row.at("outcome"), "changed") << runid;
    EXPECT_EQ(row.at("why"), "the input " + std::string(runid) + ".inp changed since it ran");
    for (const char* field : {"exit", "code", "start", "wall", "host", "out"}) EXPECT_EQ(row.at(field), "") << field;
    EXPECT_EQ(row.at("attempts"), "0") << runid;
  }
  std::set<std::string> failed;
  for (const auto& [name, row] : status({"/failed"})) failed.insert(name);
  EXPECT_EQ(failed, (std::set<std::string>{"./t_002", "./t_003"}));
  EXPECT_EQ(harness::count_of(ksweep({"status", "s.txt", "/casefile"}).out, "korva t_00"), 2);
  rows = table();
  EXPECT_EQ(rows.at("t_001").at("duty"), "2");
  EXPECT_EQ(rows.at("t_002").at("X"), "6");
  for (const char* field : {"duty", "code", "wall", "host"}) EXPECT_EQ(rows.at("t_002").at(field), "") << field;
  EXPECT_EQ(rows.at("t_002").at("outcome"), "changed");
  const std::string shown = ksweep({"show", "s.txt", "t_002"}).out;
  EXPECT_NE(shown.find(harness::text_mode("value duty: \noutcome: changed\nwhy:\n    the input t_002.inp changed since "
                                          "it ran\n")),
            std::string::npos)
      << shown;
  EXPECT_EQ(shown.find("exit "), std::string::npos) << shown;
  EXPECT_EQ(ksweep({"report", "s.txt"}).status, 1);
  EXPECT_NE(read(join("s.txt.sweep", "report.html")).find("<b>2</b> changed"), std::string::npos);

  r = ksweep({"run", "s.txt"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("1 of 3 cases done before, 2 to run"), std::string::npos) << r.out;
  EXPECT_EQ(table().at("t_003").at("duty"), "14");

  // A line that korva refuses: changed until it runs, then refused, and
  // the report of the run before is no value of it.
  std::string text = read("s.txt");
  text.replace(text.find("korva t_003 /batch"), 18, "korva t_003 /batch /ucost");
  put("s.txt", text);
  EXPECT_EQ(status().at("./t_003").at("why"), "its words changed since it ran");
  EXPECT_EQ(table().at("t_003").at("duty"), "");
  r = ksweep({"run", "s.txt"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("2 of 3 cases done before, 1 to run"), std::string::npos) << r.out;
  rows = table();
  EXPECT_EQ(rows.at("t_003").at("outcome"), "refused");
  EXPECT_EQ(rows.at("t_003").at("duty"), "");
  EXPECT_EQ(rows.at("t_002").at("duty"), "12");
}

}  // namespace
