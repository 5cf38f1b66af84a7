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
