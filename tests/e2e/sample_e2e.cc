// ksweep sample against the stand-in engine: the cases of a design written
// as grid writes them, run, and their answers read back; the designs'
// marks, a study made again with more cases, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/harness/site.h"
#include "tests/harness/sweep_study.h"

namespace {

using harness::join;

class Sample : public SiteTest {
 protected:
  harness::ProcessResult ksweep(const std::vector<std::string>& args) const {
    return harness::run_program(harness::ksweep_exe(), args, site.run);
  }
};

// A case of a case file: its param words by name, in their order too.
struct Written {
  std::vector<std::string> names;
  std::map<std::string, std::string> values;
  std::string korva;
};

// The cases of a case file whose param words hold no quote or blank.
std::vector<Written> cases_of(const std::string& text) {
  std::vector<Written> cases;
  Written c;
  for (const std::string& line : harness::lines_of(text)) {
    if (line.starts_with("param ")) {
      for (std::size_t from = 6; from < line.size();) {
        std::size_t blank = line.find(' ', from);
        if (blank == std::string::npos) blank = line.size();
        const std::string word = line.substr(from, blank - from);
        const std::size_t equals = word.find('=');
        c.names.push_back(word.substr(0, equals));
        c.values[c.names.back()] = word.substr(equals + 1);
        from = blank + 1;
      }
    } else if (line.starts_with("korva ")) {
      c.korva = line.substr(6);
      cases.push_back(c);
      c = Written{};
    }
  }
  return cases;
}

double number(const Written& c, const std::string& name) { return std::strtod(c.values.at(name).c_str(), nullptr); }

// The engine computes the Ishigami function of the case's x1, x2, x3, and
// fails to converge where x1 > 2.
const char* const kIshigami =
    "standin: cod KORCOD=1\\nKORRTYP=2\\n\n"
    "standin: ishigami f= {x1} {x2} {x3}\n"
    "standin: above 2 {x1} cod KORCOD=8\\nKORRTYP=2\\n\n";

// A saltelli study from the template to the answers: the design line, the
// blocks of k + 2 cases each marked, AB_i being A with coordinate i of B,
// and each run's report giving the function of its own values, the cases
// of the failure region failed.
TEST_F(Sample, SaltelliOfTheAnalyticEngine) {
  put("ish.inp", kIshigami);
  const harness::ProcessResult sample = ksweep({"sample", "ish.inp", "x1=-3.14159:3.14159", "x2=-3.14159:3.14159",
                                                "x3=-3.14159:3.14159", "/design=saltelli", "/n=6", "/out=study.txt"});
  ASSERT_EQ(sample.status, 0) << sample.err;
  EXPECT_EQ(sample.err, "");
  const std::string text = read("study.txt");
  EXPECT_EQ(harness::lines_of(text).at(0),
            "# design saltelli n=6 seed=0 x1=-3.14159:3.14159 x2=-3.14159:3.14159 x3=-3.14159:3.14159");
  const std::vector<Written> cases = cases_of(text);
  ASSERT_EQ(cases.size(), 6u * 5);
  const char* const marks[] = {"A", "B", "AB1", "AB2", "AB3"};
  const std::vector<std::string> names{"x1", "x2", "x3", "_design"};
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const Written& c = cases[k];
    const std::size_t block = k / 5;
    EXPECT_EQ(c.names, names) << k;
    EXPECT_EQ(c.values.at("_design"), std::to_string(block + 1) + ":" + marks[k % 5]) << k;
    if (k % 5 < 2) continue;
    const Written& a = cases[block * 5];
    const Written& b = cases[block * 5 + 1];
    for (std::size_t i = 0; i < 3; ++i) {
      const std::string& x = names[i];
      EXPECT_EQ(c.values.at(x), (i == k % 5 - 2 ? b : a).values.at(x)) << k << " " << x;
    }
  }

  put("study.txt", "value f rep f=\n" + text);
  const harness::ProcessResult run = ksweep({"run", "study.txt", "/jobs=2"});
  EXPECT_EQ(run.status, 1) << run.out << run.err;  // the failure region
  const auto rows = sweep_study::tsv_rows(ksweep({"status", "study.txt", "/tsv"}).out);
  std::size_t failed = 0;
  for (const Written& c : cases) {
    const std::string runid = c.korva.substr(0, c.korva.find(' '));
    const double x1 = number(c, "x1"), x2 = number(c, "x2"), x3 = number(c, "x3");
    const std::string outcome = rows.at("./" + runid).at("outcome");
    EXPECT_EQ(outcome, x1 > 2 ? "failed" : "done") << runid;
    failed += outcome == "failed";
    const std::string rep = harness::read_file(in_run(runid + ".rep"));
    ASSERT_TRUE(rep.starts_with("f= ")) << runid << rep;
    const double f = std::sin(x1) + 7 * std::sin(x2) * std::sin(x2) + 0.1 * std::pow(x3, 4) * std::sin(x1);
    EXPECT_NEAR(std::strtod(rep.c_str() + 3, nullptr), f, 1e-12) << runid;
  }
  EXPECT_GT(failed, 0u);
  EXPECT_LT(failed, cases.size());
}

}  // namespace

namespace {

// The same command with a larger /n keeps the cases it made (their runids,
// values and inputs) for the designs where that holds; a seed not given is
// the one of the case file's design line. lhs of another /n is a new
// design, and says so.
TEST_F(Sample, MoreCasesKeepTheCasesBefore) {
  put("t.inp", "{a} {b}\n");
  const struct {
    const char* design;
    std::vector<std::string> seed;
    std::size_t per_point;
  } cases[] = {{"random", {"/seed=11"}, 1}, {"random", {}, 1}, {"sobol", {}, 1}, {"saltelli", {}, 4}, {"morris", {}, 3}};
  for (const auto& c : cases) {
    const std::string what = std::string(c.design) + (c.seed.empty() ? "" : " " + c.seed[0]);
    const std::string out = "study" + std::to_string(&c - cases) + ".txt";
    std::vector<std::string> words{"sample", "t.inp", "a=0:1", "b=1:100/log", std::string("/design=") + c.design,
                                   "/out=" + out};
    words.insert(words.end(), c.seed.begin(), c.seed.end());
    std::vector<std::string> small = words, large = words;
    small.push_back("/n=3");
    large.push_back("/n=7");
    ASSERT_EQ(ksweep(small).status, 0) << what;
    const std::vector<Written> before = cases_of(read(out));
    const std::string input = read("t_002.inp");
    const harness::ProcessResult again = ksweep(large);
    ASSERT_EQ(again.status, 0) << what << again.err;
    EXPECT_EQ(again.err, "") << what;
    const std::vector<Written> after = cases_of(read(out));
    ASSERT_EQ(before.size(), 3 * c.per_point) << what;
    ASSERT_EQ(after.size(), 7 * c.per_point) << what;
    for (std::size_t k = 0; k < before.size(); ++k) {
      EXPECT_EQ(after[k].values, before[k].values) << what << " case " << k + 1;
      EXPECT_EQ(after[k].korva, before[k].korva) << what << " case " << k + 1;
    }
    EXPECT_EQ(read("t_002.inp"), input) << what;
  }
  // Past a thousand cases, where a folder's later cases go to subfolders:
  // the runids keep their numbers, the first thousand their folder.
  std::vector<std::string> words{"sample", "t.inp", "a=0:1", "b=0:1", "/design=random", "/seed=5", "/out=many.txt"};
  words.push_back("/n=999");
  ASSERT_EQ(ksweep(words).status, 0);
  const std::vector<Written> before = cases_of(read("many.txt"));
  const std::string input = read("t_999.inp");
  words.back() = "/n=1001";
  const harness::ProcessResult grown = ksweep(words);
  ASSERT_EQ(grown.status, 0) << grown.err;
  const std::vector<Written> after = cases_of(read("many.txt"));
  ASSERT_EQ(after.size(), 1001u);
  for (std::size_t k = 0; k < before.size(); ++k) EXPECT_EQ(after[k].korva, before[k].korva) << "case " << k + 1;
  EXPECT_EQ(read("t_999.inp"), input);
  EXPECT_EQ(after[999].korva.substr(0, 6), "t_1000");
  EXPECT_TRUE(platform::file_status_ok(join(join(site.run, "0001"), "t_1001.inp")));
  EXPECT_FALSE(platform::file_status_ok(join(site.run, "0000")));
  // A Latin hypercube of another size.
  ASSERT_EQ(ksweep({"sample", "t.inp", "a=0:1", "b=1:2", "/design=lhs", "/n=4", "/seed=3", "/out=lhs.txt"}).status, 0);
  const harness::ProcessResult lhs =
      ksweep({"sample", "t.inp", "a=0:1", "b=1:2", "/design=lhs", "/n=5", "/seed=3", "/out=lhs.txt"});
  EXPECT_EQ(lhs.status, 0);
  EXPECT_EQ(lhs.err, harness::text_mode("Note: lhs of /n=5 is a new design: the cases of n=4 in lhs.txt are not kept\n"));
}

// Every input holds the values of its own param line, also where the
// inputs of thousands of cases are written on several threads at once and
// the design keeps state from case to case (a Sobol engine).
TEST_F(Sample, EachInputHoldsItsOwnValues) {
  put("t.inp", "{a} {b}\n");
  ASSERT_EQ(ksweep({"sample", "t.inp", "a=0:1", "b=0:1", "/design=sobol", "/n=3000", "/out=s.txt"}).status, 0);
  std::string folder = ".", values;
  std::size_t checked = 0;
  for (const std::string& line : harness::lines_of(read("s.txt"))) {
    // "cd 0001", then "cd ../0002" ("..\\0002" on Windows).
    if (line.starts_with("cd ")) folder = line.substr(line.starts_with("cd ..") ? 6 : 3);
    if (line.starts_with("param ")) {
      const std::size_t a = line.find("a="), b = line.find(" b=");
      values = line.substr(a + 2, b - a - 2) + " " + line.substr(b + 3) + "\n";
    }
    if (!line.starts_with("korva ")) continue;
    const std::string input = join(folder, line.substr(6) + ".inp");
    ASSERT_EQ(read(input), values) << input;
    ++checked;
  }
  EXPECT_EQ(checked, 3000u);
}

// /folder-per-case: each sampled case in a folder named after its runid,
// where it runs with no other case's files beside its own, and its report
// answers from its own values.
TEST_F(Sample, ACaseInAFolderOfItsOwnRunsThere) {
  put("t.inp", "standin: cod KORCOD=1\\nKORRTYP=2\\n\nstandin: product Duty: {a} 2\n");
  ASSERT_EQ(ksweep({"sample", "t.inp", "a=1:100/int", "/design=sobol", "/n=3", "/folder-per-case", "/into=cases",
                    "/out=study.txt"})
                .status,
            0);
  const std::vector<Written> cases = cases_of(read("study.txt"));
  ASSERT_EQ(cases.size(), 3u);
  const harness::ProcessResult run = ksweep({"run", "study.txt"});
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  for (const Written& c : cases) {
    const std::string folder = in_run(join("cases", c.korva));
    const std::vector<std::string> files = harness::list_dir(folder);
    EXPECT_GT(files.size(), 1u) << c.korva;
    for (const std::string& file : files)  // engine.args: the stand-in's
      EXPECT_TRUE(file == "engine.args" || file.starts_with(c.korva + ".")) << c.korva << " " << file;
    const std::string duty = std::to_string(2 * std::stoi(c.values.at("a")));
    EXPECT_NE(harness::read_file(join(folder, c.korva + ".rep")).find("Duty: " + duty + "\n"), std::string::npos)
        << c.korva;
  }
  EXPECT_EQ(harness::list_dir(in_run("cases")).size(), 3u);
}

// The param lines of each design: the ranges in their order, then the mark
// of a structured design, and the design line before the first case.
TEST_F(Sample, DesignLinesAndMarks) {
  put("t.inp", "{T} {P} {fluid}\n");
  const struct {
    std::vector<std::string> options;
    const char* design_line;
    std::vector<std::string> marks;  // of the first cases; none for a design without
  } cases[] = {
      {{"/design=oat", "/levels=3"},
       "# design oat n=7 seed=0 levels=3 T=300:400 P=1:100/log fluid=water,oil",
       {"centre", "T:1", "T:3", "P:1", "P:3", "fluid:1", "fluid:3"}},
      {{"/design=morris", "/n=2", "/seed=9"},
       "# design morris n=2 seed=9 levels=4 T=300:400 P=1:100/log fluid=water,oil",
       {"1:0", "1:1", "1:2", "1:3", "2:0"}},
      {{"/design=lhs", "/n=3", "/seed=5"}, "# design lhs n=3 seed=5 T=300:400 P=1:100/log fluid=water,oil", {}},
      {{"/design=sobol", "/n=2", "/digits=3"}, "# design sobol n=2 seed=0 T=300:400 P=1:100/log fluid=water,oil", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> words{"sample", "t.inp", "T=300:400", "P=1:100/log", "fluid=water,oil"};
    words.insert(words.end(), c.options.begin(), c.options.end());
    const harness::ProcessResult sample = ksweep(words);
    ASSERT_EQ(sample.status, 0) << c.design_line << sample.err;
    EXPECT_EQ(harness::lines_of(sample.out).at(0), c.design_line);
    const std::vector<Written> written = cases_of(sample.out);
    for (std::size_t k = 0; k < written.size(); ++k) {
      std::vector<std::string> names{"T", "P", "fluid"};
      if (!c.marks.empty()) names.push_back("_design");
      EXPECT_EQ(written[k].names, names) << c.design_line;
      if (k < c.marks.size()) {
        EXPECT_EQ(written[k].values.at("_design"), c.marks[k]) << c.design_line;
      }
      const double t = std::strtod(written[k].values.at("T").c_str(), nullptr);
      EXPECT_TRUE(t >= 300 && t <= 400) << t;
      const std::string fluid = written[k].values.at("fluid");
      EXPECT_TRUE(fluid == "water" || fluid == "oil") << fluid;
      // Each input is the template filled with the case's values.
      const std::string runid = written[k].korva.substr(0, written[k].korva.find(' '));
      EXPECT_EQ(read(runid + ".inp"), written[k].values.at("T") + " " + written[k].values.at("P") + " " + fluid + "\n");
    }
  }
  // /digits: the second sobol point, 0.75 and 0.25 of the ranges.
  EXPECT_EQ(read("t_002.inp"), "375 3.16 water\n");
}

TEST_F(Sample, Refusals) {
  put("t.inp", "{a} {b}\n");
  const struct {
    std::vector<std::string> words;
    const char* says;
  } cases[] = {
      {{"t.inp", "a=0:1", "b=0:1"}, "Error: no /design given (random, lhs, sobol, oat, morris, saltelli)"},
      {{"t.inp", "a=0:1", "b=0:1", "/design=halton", "/n=4"}, "Error: /design=halton is none of random, lhs"},
      {{"t.inp", "a=0:1", "b=0:1", "/design=lhs"}, "Error: lhs needs /n=N, the number of points"},
      {{"t.inp", "a=0:1", "b=0:1", "/design=saltelli"}, "Error: saltelli needs /n=N, the number of blocks"},
      {{"t.inp", "a=0:1", "b=0:1", "/design=sobol", "/n=4", "/seed=1"}, "Error: sobol takes no /seed"},
      {{"t.inp", "a=0:1", "b=0:1", "/design=oat", "/n=4"}, "Error: oat takes no /n"},
      {{"t.inp", "a=0:1", "b=0:1", "/design=lhs", "/n=4", "/levels=3"}, "Error: lhs takes no /levels"},
      {{"t.inp", "a=0:1", "b=0:1", "/design=morris", "/n=4", "/levels=3"}, "Error: morris needs an even number"},
      {{"t.inp", "a=0:1", "b=0:1", "/design=lhs", "/n=0"}, "Error: /n needs a whole number from 1 to 1000000: /n=0"},
      {{"t.inp", "a=0:1", "a=2:3", "b=0:1", "/design=lhs", "/n=2"}, "Error: parameter a is given twice"},
      {{"t.inp", "a=0:1", "/design=lhs", "/n=2"}, "Error: t.inp line 1, column 5: no parameter gives {b}"},
      {{"t.inp", "a=0:1", "b=0:1", "c=0:1", "/design=lhs", "/n=2"}, "Error: parameter c (c=0:1) is in no placeholder"},
      {{"t.inp", "a=1:0", "b=0:1", "/design=lhs", "/n=2"}, "Error: a=1:0: LOW is to be below HIGH"},
      {{"t.inp"}, "Error: no ranges given"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> words{"sample"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    const harness::ProcessResult sample = ksweep(words);
    EXPECT_NE(sample.status, 0) << c.says;
    EXPECT_NE(sample.err.find(c.says), std::string::npos) << sample.err;
    EXPECT_EQ(sample.out, "") << c.says;
  }
  EXPECT_FALSE(has("t_001.inp"));
}

}  // namespace
