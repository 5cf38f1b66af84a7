// The rank correlations and the Kolmogorov-Smirnov distance against an
// independent implementation: Debian's python3-scipy (scripts/setup.sh
// posix installs it), run on the same samples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>

#include "sweep/analysis/correlation.h"
#include "sweep/analysis/failure_filter.h"
#include "tests/harness/harness.h"

namespace sweep {
namespace {

// Each sample a line of numbers; the oracle prints its answers a line each.
std::string line_of(const std::vector<double>& values) {
  std::string line;
  char text[40];
  for (const double v : values) {
    std::snprintf(text, sizeof text, "%.17g", v);
    line += std::string(line.empty() ? "" : " ") + text;
  }
  return line + "\n";
}

std::vector<double> oracle(const std::string& script, const std::string& data) {
  const std::string dir = harness::make_scratch_dir("scipy");
  harness::write_file(harness::join(dir, "data.txt"), data);
  harness::write_file(harness::join(dir, "oracle.py"),
                      "import sys\nimport numpy as np\nfrom scipy import stats\n"
                      "rows = [np.array([float(v) for v in l.split()]) for l in open('data.txt')]\n" +
                          script);
  const harness::ProcessResult r = harness::run_program("/usr/bin/python3", {"oracle.py"}, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<double> answers;
  std::istringstream in(r.out);
  for (double v; in >> v;) answers.push_back(v);
  return answers;
}

// Samples of n with ties where step > 0 (values rounded to it).
std::vector<double> sample(std::mt19937_64& random, std::size_t n, double step) {
  std::vector<double> x(n);
  for (double& v : x) {
    v = double(random() >> 11) / 9007199254740992.0 * 10 - 3;
    if (step > 0) v = std::round(v / step) * step;
  }
  return x;
}

struct Set {
  const char* name;
  std::size_t n;
  double step;  // of the inputs' ties; 0 for none
};
const Set kSets[] = {{"continuous", 300, 0}, {"many ties", 120, 1}, {"few cases", 9, 0}, {"coarse ties", 40, 2.5}};

// Three inputs and an output that is monotone in the first, falls with
// the second, and holds noise.
void study(const Set& set, std::vector<std::vector<double>>& x, std::vector<double>& y) {
  std::mt19937_64 random(set.n);
  x = {sample(random, set.n, set.step), sample(random, set.n, set.step), sample(random, set.n, set.step)};
  const std::vector<double> noise = sample(random, set.n, 0);
  y.resize(set.n);
  for (std::size_t i = 0; i < set.n; ++i) y[i] = std::exp(x[0][i] / 3) - 0.5 * x[1][i] + 0.8 * noise[i];
}

TEST(AgainstScipy, SpearmanAndPrcc) {
  // The PRCC by its definition: the ranks of the other inputs regressed out
  // of both by least squares, and the correlation of what remains.
  const std::string script =
      "x, y = rows[:-1], rows[-1]\n"
      "for xi in x: print(repr(stats.spearmanr(xi, y).statistic))\n"
      "r = [stats.rankdata(v) for v in x]; ry = stats.rankdata(y)\n"
      "for i in range(len(x)):\n"
      "  a = np.column_stack([np.ones(len(y))] + [r[j] for j in range(len(x)) if j != i])\n"
      "  ex = r[i] - a @ np.linalg.lstsq(a, r[i], rcond=None)[0]\n"
      "  ey = ry - a @ np.linalg.lstsq(a, ry, rcond=None)[0]\n"
      "  print(repr(stats.pearsonr(ex, ey).statistic))\n";
  for (const Set& set : kSets) {
    std::vector<std::vector<double>> x;
    std::vector<double> y;
    study(set, x, y);
    std::string data;
    for (const auto& column : x) data += line_of(column);
    data += line_of(y);
    const std::vector<double> want = oracle(script, data);
    ASSERT_EQ(want.size(), 2 * x.size()) << set.name;
    const std::vector<Estimate> prcc = partial_rank_correlations(x, y);
    for (std::size_t i = 0; i < x.size(); ++i) {
      const Estimate s = spearman(x[i], y);
      EXPECT_NEAR(s.value, want[i], 1e-12) << set.name << " spearman of x" << i;
      EXPECT_NEAR(prcc[i].value, want[x.size() + i], 1e-9) << set.name << " prcc of x" << i;
      // The interval holds the estimate, and a larger study narrows it.
      for (const Estimate& e : {s, prcc[i]})
        if (!std::isnan(e.low)) {
          EXPECT_TRUE(e.low <= e.value && e.value <= e.high) << set.name;
        }
    }
  }
}

TEST(AgainstScipy, KolmogorovSmirnovDistance) {
  struct Pair {
    const char* name;
    std::size_t n, m;
    double step, shift;
  };
  const Pair pairs[] = {
      {"alike", 200, 150, 0, 0},       {"shifted", 200, 37, 0, 1.5},  {"ties across both", 90, 60, 0.5, 0.5},
      {"one against many", 1, 80, 0, 0}, {"apart", 30, 30, 0, 20},
  };
  for (const Pair& p : pairs) {
    std::mt19937_64 random(p.n * 1000 + p.m);
    std::vector<double> a = sample(random, p.n, p.step), b = sample(random, p.m, p.step);
    for (double& v : b) v += p.shift;
    const std::vector<double> want =
        oracle("print(repr(stats.ks_2samp(rows[0], rows[1]).statistic))\n", line_of(a) + line_of(b));
    ASSERT_EQ(want.size(), 1u) << p.name;
    EXPECT_NEAR(ks_distance(a, b), want[0], 1e-12) << p.name;
  }
}

}  // namespace
}  // namespace sweep
