// ksweep sensitivity on studies that ksweep sample made and the stand-in
// engine ran, its Ishigami function's indices known: they come out within
// their intervals; with the engine failing in a region the outcome names
// the input and the region, and the figures the failures leave warn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/harness/site.h"
#include "tests/harness/sweep_study.h"

namespace {

using harness::join;

class Sensitivity : public SiteTest {
 protected:
  harness::ProcessResult ksweep(const std::vector<std::string>& args) const {
    return harness::run_program(harness::ksweep_exe(), args, site.run);
  }
  // A saltelli study of n blocks of the engine's function over [-pi, pi]^3,
  // run; the engine fails where x1 > 2 when fails. The case file grows by
  // 128 blocks at a time, the cases before kept with their records and run
  // running the new ones alone, so that no one run takes long under Wine;
  // the last run writes the page.
  void run_study(int n, bool fails) {
    put("ish.inp", std::string("standin: cod KORCOD=1\\nKORRTYP=2\\n\nstandin: ishigami f= {x1} {x2} {x3}\n") +
                       (fails ? "standin: above 2 {x1} cod KORCOD=8\\nKORRTYP=2\\n\n" : ""));
    put("study.txt", "value f rep f=\n");
    const harness::ProcessResult sample =
        ksweep({"sample", "ish.inp", "x1=-3.14159:3.14159", "x2=-3.14159:3.14159", "x3=-3.14159:3.14159",
                "/design=saltelli", "/n=" + std::to_string(n), "/out=study.txt"});
    ASSERT_EQ(sample.status, 0) << sample.err;
    // The value and design lines, then a param and a korva line a case
    // (and a cd line where the cases go on in a subfolder).
    const std::vector<std::string> lines = harness::lines_of(read("study.txt"));
    std::size_t korva_lines = 0;
    for (const std::string& line : lines) korva_lines += line.starts_with("korva ");
    ASSERT_EQ(korva_lines, 5 * std::size_t(n));
    for (int blocks = std::min(n, 128), before = 0;; before = blocks, blocks = std::min(n, blocks + 128)) {
      std::string text;
      for (std::size_t i = 0, cases = 0; cases < 5 * std::size_t(blocks); ++i) {
        text += lines[i] + "\n";
        cases += lines[i].starts_with("korva ");
      }
      put("study.txt", text);
      std::vector<std::string> run_words{"run", "study.txt", "/jobs=2"};
      if (blocks == n) run_words.push_back("/report");
      const harness::ProcessResult run = ksweep(run_words);
      ASSERT_EQ(run.status, fails ? 1 : 0) << run.err;
      // Only the new cases ran: a line each as it ended.
      std::size_t ended = 0;
      for (const std::string& line : harness::lines_of(run.out)) ended += line.find(": line ") != std::string::npos;
      ASSERT_EQ(ended, std::size_t(5 * (blocks - before)));
      if (blocks == n) break;
    }
  }
};

// The rows of sensitivity /csv, by "of input measure".
using Figures = std::map<std::string, std::map<std::string, std::string>>;
Figures csv_figures(const std::string& out) {
  Figures figures;
  const std::vector<std::string> lines = harness::lines_of(out);
  if (lines.empty()) return figures;
  std::vector<std::string> header;
  const auto fields = [](const std::string& line) {
    std::vector<std::string> f(1);
    for (const char c : line) {
      if (c == ',')
        f.emplace_back();
      else
        f.back().push_back(c);
    }
    return f;
  };
  header = fields(lines[0]);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> f = fields(lines[i]);
    std::map<std::string, std::string> row;
    for (std::size_t c = 0; c < header.size() && c < f.size(); ++c) row[header[c]] = f[c];
    figures[row["of"] + " " + row["input"] + " " + row["measure"]] = row;
  }
  return figures;
}

double at(const Figures& figures, const std::string& key, const char* field) {
  const auto row = figures.find(key);
  EXPECT_NE(row, figures.end()) << key;
  return row == figures.end() ? NAN : std::strtod(row->second.at(field).c_str(), nullptr);
}

const char* const kInputs[] = {"x1", "x2", "x3"};
const double kFirst[] = {0.3139, 0.4424, 0}, kTotal[] = {0.5576, 0.4424, 0.2437};

// N = 1024 blocks on the design's Sobol base: each index within its
// bootstrap interval, every block used.
TEST_F(Sensitivity, IshigamiIndicesWithinTheirIntervals) {
  run_study(1024, false);
  const harness::ProcessResult csv = ksweep({"sensitivity", "study.txt", "/csv"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  const Figures figures = csv_figures(csv.out);
  for (int i = 0; i < 3; ++i)
    for (const auto& [measure, known] : {std::pair{"S1", kFirst[i]}, std::pair{"ST", kTotal[i]}}) {
      const std::string key = std::string("f ") + kInputs[i] + " " + measure;
      const double low = at(figures, key, "low"), high = at(figures, key, "high");
      EXPECT_LE(low, known) << key;
      EXPECT_GE(high, known) << key;
      EXPECT_LT(high - low, 0.2) << key;
      EXPECT_EQ(figures.at(key).at("used"), "1024") << key;
      EXPECT_EQ(figures.at(key).at("doubtful"), "no") << key;
    }
  // The table says the same figures, and no warning.
  const harness::ProcessResult text = ksweep({"sensitivity", "study.txt"});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_TRUE(text.out.starts_with(harness::text_mode("study.txt: 5120 cases of a saltelli design, 3 inputs: 5120 done\n")))
      << text.out;
  EXPECT_EQ(text.out.find("Warning"), std::string::npos) << text.out;
  char s1[16];
  std::snprintf(s1, sizeof s1, "%.3f [", at(figures, "f x2 S1", "estimate"));
  EXPECT_NE(text.out.find(s1), std::string::npos) << text.out;
}

// Failing where x1 > 2: the outcome's figures name x1, the region from the
// least failing x1 to the greatest, and the indices of f warn, as a
// block with a failed case is left out.
TEST_F(Sensitivity, FailureRegion) {
  run_study(128, true);
  std::size_t failed = 0;
  double least = 10, most = -10, done_most = -10;
  for (const auto& [name, row] : sweep_study::tsv_rows(ksweep({"status", "study.txt", "/tsv"}).out)) {
    // "x1=... x2=... x3=... _design=B:PART"
    const std::string& params = row.at("params");
    const double x1 = std::strtod(params.c_str() + 3, nullptr);
    const bool base = params.ends_with(":A") || params.ends_with(":B");
    if (row.at("outcome") == "failed") {
      ++failed;
      if (base) least = std::min(least, x1), most = std::max(most, x1);
    } else if (base) {
      done_most = std::max(done_most, x1);
    }
  }
  ASSERT_GT(failed, 0u);
  const harness::ProcessResult csv = ksweep({"sensitivity", "study.txt", "/csv"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  const Figures figures = csv_figures(csv.out);
  EXPECT_DOUBLE_EQ(at(figures, "outcome x1 ks", "estimate"), 1);
  EXPECT_LT(at(figures, "outcome x2 ks", "estimate"), 0.3);
  EXPECT_LT(at(figures, "outcome x3 ks", "estimate"), 0.3);
  EXPECT_DOUBLE_EQ(at(figures, "outcome x1 failure_share", "low"), least);
  EXPECT_DOUBLE_EQ(at(figures, "outcome x1 failure_share", "high"), most);
  EXPECT_GT(least, done_most);
  EXPECT_DOUBLE_EQ(at(figures, "outcome x1 failure_share", "estimate"), 1);
  EXPECT_DOUBLE_EQ(at(figures, "outcome x1 done_share", "estimate"), 0);
  for (int i = 0; i < 3; ++i)
    for (const auto& [measure, known] : {std::pair{"S1", kFirst[i]}, std::pair{"ST", kTotal[i]}}) {
      const std::string key = std::string("f ") + kInputs[i] + " " + measure;
      const bool within = at(figures, key, "low") <= known && known <= at(figures, key, "high");
      EXPECT_TRUE(within || figures.at(key).at("doubtful") == "yes") << key;
      EXPECT_LT(at(figures, key, "used"), 128) << key;
      EXPECT_EQ(figures.at(key).at("given"), "128") << key;
    }

  const harness::ProcessResult text = ksweep({"sensitivity", "study.txt", "f"});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find(harness::text_mode(": " + std::to_string(640 - failed) + " done, " + std::to_string(failed) +
                                             " failed\n")),
            std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("Warning: f: S1, ST used "), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("(100% of failures, 0% of done)"), std::string::npos) << text.out;
  // JSON: a figure a line, the same as the CSV's.
  const harness::ProcessResult json = ksweep({"sensitivity", "study.txt", "/json"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(harness::lines_of(json.out).size(), figures.size());
  EXPECT_NE(json.out.find("{\"of\":\"outcome\",\"input\":\"x1\",\"measure\":\"ks\",\"estimate\":1,"), std::string::npos)
      << json.out;
}

TEST_F(Sensitivity, Refusals) {
  put("a.inp", "standin: cod KORCOD=1\\nKORRTYP=2\\n\n");
  put("one.txt", "value f rep f=\nparam a=1\nkorva a\n");
  put("bad.txt", "# design saltelli n=1 x1=3:1\nparam x1=2\nkorva a\n");
  const struct {
    std::vector<std::string> args;
    std::string message;
  } rows[] = {
      {{"sensitivity"}, "Error: no case file given"},
      {{"sensitivity", "one.txt", "g"}, "Error: the case file has no value line of g"},
      {{"sensitivity", "bad.txt"}, "Error: bad.txt: the design line saltelli n=1 x1=3:1: \"x1=3:1\" is no range"},
  };
  for (const auto& row : rows) {
    const harness::ProcessResult r = ksweep(row.args);
    EXPECT_EQ(r.status, 1) << row.args.back();
    EXPECT_EQ(r.err, harness::text_mode(row.message + "\n")) << row.args.back();
  }
  // A study not run yet: its cases are said so, and no figure is made of
  // them.
  const harness::ProcessResult r = ksweep({"sensitivity", "one.txt"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with(harness::text_mode("one.txt: 1 cases, 1 inputs: 0 done, 1 not run\n"))) << r.out;
}

}  // namespace
