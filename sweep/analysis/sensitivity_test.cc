/*
 * Checks the analysis from case texts to printed report against answers known beforehand.
 * saltelli_study builds cases and views for the Ishigami function, whose Sobol indices have a
 * closed form, with failures and waiting cases placed on request. analysed then takes them through
 * study_table, add_case_view and analyse in the order a caller must use. The tests cover a study
 * without failures, one with a failure region in x1, and inputs that are words, not numbers.
 */
#include "sweep/analysis/sensitivity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "sweep/analysis/sensitivity_out.h"

namespace sweep {
namespace {

constexpr double kPi = 3.14159265358979323846;

// x3 acts only through its product with sin(x1), so alone it explains nothing, yet it has a share
// in the total effect. That tells S1 and ST apart in the tests.
double ishigami(const double x[3]) {
  return std::sin(x[0]) + 7 * std::sin(x[1]) * std::sin(x[1]) + 0.1 * std::pow(x[2], 4) * std::sin(x[0]);
}

// 17 digits bring the same double back when the text is read again, so the tests may compare
// inputs exactly.
std::string text_of(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// The cases of a saltelli study of the Ishigami function on random base
// points, as its case file and records give them: a case with x1 above
// fail_above fails, every waiting-th case has not run yet.
struct Study {
  std::vector<Case> cases;
  // Each view points into cases, so a copied Study would have views that still point at the cases
  // of the first one.
  std::vector<CaseView> views;
  std::string design = "saltelli n=4 seed=1 x1=-3.14159:3.14159 x2=-3.14159:3.14159 x3=-3.14159:3.14159";
};
// Every block is five cases in the order A, B, AB1, AB2, AB3. The tests rely on it: case i belongs
// to block i / 5 and is a base point when i % 5 < 2.
Study saltelli_study(std::size_t blocks, double fail_above, std::size_t waiting = 0) {
  Study s;
  std::mt19937_64 random(11);
  // The shift keeps the upper 53 bits, as many as a double holds, and the divisor is 2 to the
  // 53rd. That gives [0, 1), stretched to [-1, 1) and then by pi.
  const auto uniform = [&] { return (double(random() >> 11) / 9007199254740992.0 * 2 - 1) * kPi; };
  const auto add = [&](const double x[3], const std::string& mark) {
    Case c;
    c.line = int(s.cases.size()) + 1;
    Parameters params;
    for (int i = 0; i < 3; ++i) params.push_back({"x" + std::to_string(i + 1), text_of(x[i])});
    params.push_back({"_design", mark});
    c.params = parameters_text(params);
    CaseView v;
    v.record.outcome = x[0] > fail_above ? Outcome::failed : Outcome::done;
    // Set after the outcome above, so waiting wins over failing. With waiting = 97 the cases at
    // 96, 193, 290 and so on have not run.
    if (waiting && s.cases.size() % waiting == waiting - 1) v.record.outcome = Outcome::not_run;
    // Only a done case gets a value.
    if (v.record.outcome == Outcome::done) v.values = {text_of(ishigami(x))};
    s.cases.push_back(std::move(c));
    s.views.push_back(std::move(v));
  };
  for (std::size_t b = 1; b <= blocks; ++b) {
    double a[3], bb[3];
    for (double& v : a) v = uniform();
    for (double& v : bb) v = uniform();
    const std::string block = std::to_string(b) + ":";
    add(a, block + "A");
    add(bb, block + "B");
    for (int i = 0; i < 3; ++i) {
      double ab[3] = {a[0], a[1], a[2]};
      // ABi is A with its column i taken from B, so the two points differ in that one input.
      ab[i] = bb[i];
      add(ab, block + "AB" + std::to_string(i + 1));
    }
  }
  // The pointers are set only once all cases are in, because a growing vector moves its elements.
  for (std::size_t i = 0; i < s.cases.size(); ++i) s.views[i].c = &s.cases[i];
  return s;
}

Sensitivity analysed(const Study& s, StudyTable& table) {
  std::string err;
  // EXPECT and not ASSERT, since ASSERT can only be used in a function that returns void.
  EXPECT_TRUE(study_table(s.design, {"f"}, s.cases.size(), [&](std::size_t i) -> const Case& { return s.cases[i]; },
                          table, &err))
      << err;
  for (std::size_t i = 0; i < s.views.size(); ++i) add_case_view(table, i, s.views[i]);
  // Index 0 is the single value f, so section 0 of the result is f and section 1 the outcome.
  return analyse(table, {0});
}

// A missing figure fails the test but yields an empty one, so the checks that follow do not go
// through a null pointer.
const Figure& figure(const Sensitivity& s, std::size_t section, const std::string& input, const std::string& measure) {
  static const Figure none;
  const Figure* f = figure_of(s.sections[section], input, measure);
  EXPECT_TRUE(f) << input << " " << measure;
  return f ? *f : none;
}

TEST(Sensitivity, SaltelliWithoutFailures) {
  StudyTable table;
  // x1 never goes beyond pi, so a limit of 10 lets no case fail.
  const Sensitivity s = analysed(saltelli_study(4096, 10), table);
  EXPECT_EQ(s.inputs, (std::vector<std::string>{"x1", "x2", "x3"}));  // _design is no input
  ASSERT_EQ(s.sections.size(), 2u);
  // The closed-form indices of the function. The tolerance of 0.05 leaves room for the sampling
  // error of 4096 blocks.
  const double first[3] = {0.3139, 0.4424, 0}, total[3] = {0.5576, 0.4424, 0.2437};
  for (int i = 0; i < 3; ++i) {
    const std::string x = "x" + std::to_string(i + 1);
    EXPECT_NEAR(figure(s, 0, x, "S1").estimate.value, first[i], 0.05) << x;
    EXPECT_NEAR(figure(s, 0, x, "ST").estimate.value, total[i], 0.05) << x;
    EXPECT_EQ(figure(s, 0, x, "S1").used, 4096u);
    EXPECT_FALSE(figure(s, 0, x, "S1").doubtful);
    // The correlations take the base points alone.
    EXPECT_EQ(figure(s, 0, x, "spearman").used, 2 * 4096u);
  }
  EXPECT_TRUE(s.sections[0].warnings.empty());
  EXPECT_TRUE(s.drivers.empty());
  EXPECT_EQ(figure_of(s.sections[1], "x1", "ks"), nullptr);  // no failures to filter
}

// Failures where x1 > 2: a block with one is left out, the figures say
// how many remained and warn; the outcome names x1 and its region.
TEST(Sensitivity, SaltelliWithAFailureRegion) {
  // x1 is at most 2 in about 82% of the points. A block needs that of both A and B, which leaves
  // about 67%, and the waiting cases bring it to about 64%, well under the trusted share of 0.8.
  const Study study = saltelli_study(2048, 2, 97);
  StudyTable table;
  const Sensitivity s = analysed(study, table);
  std::size_t whole = 0, failed = 0, waiting = 0;
  // The starting values lie outside the inputs' range of -pi to pi, so the first base point found
  // replaces them.
  double lowest_failure = 10, highest_failure = -10, highest_done = -10;
  for (std::size_t b = 0; b < 2048; ++b) {
    bool all = true;
    for (std::size_t i = 5 * b; i < 5 * b + 5; ++i) all &= study.views[i].record.outcome == Outcome::done;
    whole += all;
  }
  for (std::size_t i = 0; i < study.views.size(); ++i) {
    const Outcome o = study.views[i].record.outcome;
    failed += o == Outcome::failed, waiting += o == Outcome::not_run;
    const double x1 = table.x[0][i];
    // The filtering sees base points only, so the expected bounds must be taken from them as well.
    const bool base = i % 5 < 2;
    if (base && o == Outcome::failed) lowest_failure = std::min(lowest_failure, x1), highest_failure = std::max(highest_failure, x1);
    if (base && o == Outcome::done) highest_done = std::max(highest_done, x1);
  }
  EXPECT_EQ(s.failed, failed);
  EXPECT_EQ(s.waiting, waiting);
  EXPECT_EQ(s.by_state[shown_state(Outcome::failed)], failed);
  const Figure& s1 = figure(s, 0, "x2", "S1");
  EXPECT_EQ(s1.used, whole);
  EXPECT_EQ(s1.given, 2048u);
  EXPECT_TRUE(s1.doubtful);
  std::string warnings;
  for (const std::string& w : s.sections[0].warnings) warnings += w + "\n";
  EXPECT_NE(warnings.find("f: S1, ST used " + std::to_string(whole) + " of 2048 blocks; "), std::string::npos) << warnings;

  ASSERT_FALSE(s.drivers.empty());
  EXPECT_EQ(s.inputs[s.drivers[0]], "x1");
  // Each failure has x1 above 2 and each done case does not, so the two groups do not overlap and
  // their distance is the largest possible, 1. x2 has no part in failing, so its distance stays
  // near 0.
  EXPECT_DOUBLE_EQ(figure(s, 1, "x1", "ks").estimate.value, 1);
  EXPECT_LT(figure(s, 1, "x2", "ks").estimate.value, 0.1);
  const Figure& region = figure(s, 1, "x1", "failure_share");
  EXPECT_EQ(region.estimate.low, lowest_failure);
  EXPECT_EQ(region.estimate.high, highest_failure);
  EXPECT_GT(region.estimate.low, highest_done);
  EXPECT_DOUBLE_EQ(region.estimate.value, 1);
  EXPECT_DOUBLE_EQ(figure(s, 1, "x1", "done_share").estimate.value, 0);
  // Success falls as x1 grows; the outcome's correlations count the cases
  // that ended, not those still to run.
  EXPECT_LT(figure(s, 1, "x1", "spearman").estimate.value, -0.3);
  // Of the 4096 base points only the waiting ones are taken off; the failed ones count as 0 in the
  // outcome.
  EXPECT_EQ(figure(s, 1, "x1", "spearman").used, 2 * 2048 - [&] {
    std::size_t n = 0;
    for (std::size_t i = 0; i < study.views.size(); ++i) n += i % 5 < 2 && study.views[i].record.outcome == Outcome::not_run;
    return n;
  }());

  const std::string text = sensitivity_text("study.txt", s, SensitivityFormat::text);
  EXPECT_NE(text.find(std::to_string(failed) + " failed"), std::string::npos) << text;
  EXPECT_NE(text.find("Warning: f: S1, ST used"), std::string::npos) << text;
}

// Inputs of a list range are ordered by the list; a parameter of no range
// that is not a number by its values as they first appear.
TEST(Sensitivity, InputsThatAreNoNumbers) {
  std::vector<Case> cases(4);
  const char* fluid[] = {"water", "oil", "air", "oil"};
  const char* feed[] = {"crude", "light", "crude", "heavy"};
  for (int i = 0; i < 4; ++i) cases[i].params = parameters_text({{"fluid", fluid[i]}, {"feed", feed[i]}});
  StudyTable table;
  std::string err;
  ASSERT_TRUE(study_table("random n=4 seed=1 fluid=air,oil,water", {}, 4,
                          [&](std::size_t i) -> const Case& { return cases[i]; }, table, &err))
      << err;
  // fluid comes from the design range and feed from the case parameters, so fluid would stand
  // first whatever their order in the cases.
  EXPECT_EQ(table.inputs, (std::vector<std::string>{"fluid", "feed"}));
  // The list air, oil, water numbers them 0, 1, 2, so water, oil, air, oil read 2, 1, 0, 1. By
  // first appearance water would have been 0.
  EXPECT_EQ(table.x[0], (std::vector<double>{2, 1, 0, 1}));
  EXPECT_EQ(table.x[1], (std::vector<double>{0, 1, 0, 2}));
  EXPECT_FALSE(study_table("random n=4 fluid=3:1", {}, 4, [&](std::size_t i) -> const Case& { return cases[i]; },
                           table, &err));
}

}  // namespace
}  // namespace sweep
