// A case of a study done only for its words and inputs as they are now:
// a changed input or data file runs it again, for every command alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/harness/site.h"
#include "tests/harness/sweep_study.h"

namespace {

using harness::join;

using Grid = sweep_study::GridSite;

using sweep_study::csv_rows;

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
