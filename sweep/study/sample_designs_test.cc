/*
 * Checks how coordinates from 0 to 1 become values of a range, and whether each design places and
 * marks its points as the analysis of it expects. Most design tests build a DesignSize with
 * size_of, let a design function fill a Design, and collect its points in order with points_of.
 * The structural tests then look for properties instead of fixed points: filled strata, one move
 * per step, known sensitivity indices. Others compare designs of different seeds and sizes, or
 * points asked for from several threads.
 */
#include "sweep/study/sample_designs.h"

#include <gtest/gtest.h>

#include <boost/random/sobol.hpp>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "sweep/study/sample_ranges.h"

namespace sweep {
namespace {

// The ranges are named x1, x2 and so on, names that the marks of the one-at-a-time design repeat.
// The limit of 1000000 cases is what the refusals below run into.
DesignSize size_of(std::size_t n, std::size_t ranges, std::uint64_t seed = 7, int levels = 0) {
  DesignSize size;
  size.n = n;
  for (std::size_t j = 0; j < ranges; ++j) size.names.push_back("x" + std::to_string(j + 1));
  size.seed = seed;
  size.levels = levels;
  size.most = 1000000;
  return size;
}

// Asks for the points one after another on one thread, the order that the threaded test takes as
// its reference.
std::vector<DesignPoint> points_of(const Design& design) {
  std::vector<DesignPoint> points(design.count);
  for (std::size_t k = 0; k < design.count; ++k) design.point(k, points[k]);
  return points;
}

// A word that does not parse fails the test but does not stop it, and the range comes back as the
// parser left it.
SampleRange range_of(const std::string& word) {
  SampleRange range;
  std::string err;
  EXPECT_TRUE(parse_range_word(word, range, &err)) << word << ": " << err;
  return range;
}

TEST(SampleRanges, ValuesAtTheEndsAndWithin) {
  // Whole numbers and listed values share the way from 0 to 1 equally: 1:10/int has ten parts, so
  // 0.1 already starts the second and gives 2. At u = 1 the last value has to come out, not one
  // past it.
  const struct {
    const char* range;
    double u;
    const char* value;
  } cases[] = {
      {"x=-3.14159:3.14159", 0, "-3.14159"}, {"x=-3.14159:3.14159", 1, "3.14159"}, {"x=0:10", 0.25, "2.5"},
      {"x=1:100/log", 0, "1"},              {"x=1:100/log", 1, "100"},          {"x=1e-3:1e3/log", 1, "1000"},
      {"x=1:10/int", 0, "1"},               {"x=1:10/int", 0.1, "2"},           {"x=1:10/int", 0.9999, "10"},
      {"x=1:10/int", 1, "10"},              {"x=-2:2/int", 0.5, "0"},           {"x=a,b,c", 0, "a"},
      {"x=a,b,c", 0.5, "b"},                {"x=a,b,c", 1, "c"},                {"x=only", 0.7, "only"},
      {"x=,b", 0.2, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(range_value(range_of(c.range), c.u, 0), c.value) << c.range << " at " << c.u;
  // The middle of a log range is the bounds' geometric mean.
  EXPECT_NEAR(std::strtod(range_value(range_of("x=1:100/log"), 0.5, 0).c_str(), nullptr), 10, 1e-12);
  // With digits given, the value is rounded to that many; the 0 used above asks for as many as
  // reading it back exactly takes.
  EXPECT_EQ(range_value(range_of("x=0:1"), 1.0 / 3, 3), "0.333");
}

// Every value reads back as the very number it was made from.
TEST(SampleRanges, ValuesReadBackExactly) {
  const SampleRange uniform = range_of("x=-3.14159:3.14159"), log = range_of("x=1e-6:1/log");
  for (int i = 0; i < 1000; ++i) {
    // The odd offset keeps u off round fractions, whose values might be short enough to survive a
    // careless rounding.
    const double u = (i + 0.123456789) / 1000;
    // Compared for equality, with no tolerance: range_value has to arrive at the same double as
    // this formula, so rearranging its arithmetic can fail here by the last bit.
    EXPECT_EQ(std::strtod(range_value(uniform, u, 0).c_str(), nullptr), std::lerp(-3.14159, 3.14159, u)) << u;
    // The upper bound is 1, whose logarithm is the 0.0 given here.
    EXPECT_EQ(std::strtod(range_value(log, u, 0).c_str(), nullptr), std::exp(std::lerp(std::log(1e-6), 0.0, u))) << u;
  }
}

TEST(SampleRanges, Refusals) {
  const struct {
    const char* word;
    const char* says;
  } cases[] = {
      {"x", "a range is NAME=LOW:HIGH"},     {"1x=0:1", "a range is NAME=LOW:HIGH"},
      {"_x=0:1", "marks a case of a design"}, {"x=", "no values"},
      {"x=a:1", "LOW and HIGH are numbers"}, {"x=0:", "LOW and HIGH are numbers"},
      {"x=1:0", "LOW is to be below HIGH"},  {"x=1:1", "LOW is to be below HIGH"},
      {"x=0:1/sqrt", "none of /log and /int"}, {"x=0:10/log", "lies above 0"},
      {"x=0.5:3/int", "whole numbers"},      {"x=0:1e17/int", "whole numbers"},
      {"x=0:inf", "LOW and HIGH are numbers"}, {"x=a\nb,c", "holds a line end"},
      {"x=0:1\r", "holds a line end"},
  };
  for (const auto& c : cases) {
    SampleRange range;
    std::string err;
    EXPECT_FALSE(parse_range_word(c.word, range, &err)) << c.word;
    // Looks for a part of the message only, so the rest of its wording is free to change.
    EXPECT_NE(err.find(c.says), std::string::npos) << c.word << ": " << err;
  }
}

// Every one of the n strata of every range holds one case.
TEST(SampleDesigns, LatinHypercubeHoldsItsStrata) {
  for (const std::size_t n : {1u, 2u, 7u, 100u, 1000u}) {
    Design design;
    std::string err;
    ASSERT_TRUE(lhs_design(size_of(n, 4), design, &err)) << err;
    ASSERT_EQ(design.count, n);
    const std::vector<DesignPoint> points = points_of(design);
    for (std::size_t j = 0; j < 4; ++j) {
      std::set<std::size_t> strata;
      for (const DesignPoint& p : points) {
        ASSERT_GE(p.u[j], 0);
        // A coordinate of exactly 1 would fall in stratum n, which does not exist, and still count
        // as one more distinct stratum below.
        ASSERT_LT(p.u[j], 1);
        strata.insert(std::size_t(p.u[j] * double(n)));
      }
      // n points in n different strata leave none empty and none with two.
      EXPECT_EQ(strata.size(), n) << "range " << j << " of n=" << n;
    }
  }
}

// The same seed gives the same points, another seed others; a random
// design's first points are the same for any n.
TEST(SampleDesigns, SeedsAndLargerDesigns) {
  // These are the designs that draw from the seed; a and b share seed 42, and c has 43.
  for (auto* make : {random_design, lhs_design, morris_design}) {
    Design a, b, c;
    std::string err;
    ASSERT_TRUE(make(size_of(10, 3, 42), a, &err) && make(size_of(10, 3, 42), b, &err) &&
                make(size_of(10, 3, 43), c, &err));
    const auto pa = points_of(a), pb = points_of(b), pc = points_of(c);
    std::size_t same = 0;
    for (std::size_t k = 0; k < pa.size(); ++k) {
      EXPECT_EQ(pa[k].u, pb[k].u);
      same += pa[k].u == pc[k].u;
    }
    // A few points may agree by chance, as Morris points lie on a coarse grid, so the test asks
    // only that not all do.
    EXPECT_LT(same, pa.size());
  }
  // The designs that can be enlarged without losing cases: the smaller one has to be the beginning
  // of the larger, marks included. A Latin hypercube is left out because its strata change with n,
  // and the one-at-a-time design because it has no n.
  for (auto* make : {random_design, sobol_design, saltelli_design, morris_design}) {
    Design small, large;
    std::string err;
    ASSERT_TRUE(make(size_of(5, 3), small, &err) && make(size_of(9, 3), large, &err));
    const auto ps = points_of(small), pl = points_of(large);
    for (std::size_t k = 0; k < ps.size(); ++k) {
      EXPECT_EQ(ps[k].u, pl[k].u) << k;
      EXPECT_EQ(ps[k].mark, pl[k].mark) << k;
    }
  }
}

// A study's inputs are written on several threads, each asking for the
// points of its cases: every design gives point k from k alone, the same
// asked in order or out of order from several threads at once. A Sobol
// point is the engine's own: the points the engine gives one after
// another (from the sequence's second on), and those it gives seeded far
// along.
TEST(SampleDesigns, PointsFromTheirNumberAlone) {
  for (auto* make : {random_design, lhs_design, sobol_design, oat_design, morris_design, saltelli_design}) {
    Design design;
    std::string err;
    ASSERT_TRUE(make(size_of(400, 5), design, &err)) << err;
    const std::vector<DesignPoint> want = points_of(design);
    std::vector<DesignPoint> got(design.count);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < 4; ++t)
      threads.emplace_back([&design, &got, t] {
        // Each thread walks backwards through the numbers that leave its own remainder by 4. No
        // element of got is written by two threads, so no lock is needed, and the points are asked
        // for out of order.
        for (std::size_t k = design.count; k-- > 0;)
          if (k % 4 == t) design.point(k, got[k]);
      });
    // All threads have to be done before got is read.
    for (std::thread& thread : threads) thread.join();
    for (std::size_t k = 0; k < want.size(); ++k) {
      EXPECT_EQ(got[k].u, want[k].u) << k;
      EXPECT_EQ(got[k].mark, want[k].mark) << k;
    }
  }
  for (const std::size_t d : {std::size_t(1), std::size_t(6), std::size_t(300)}) {
    // The engine gives one coordinate per call, so d calls make a point, and the inner loops must
    // take all d of them to stay in step.
    boost::random::sobol_engine<std::uint32_t, 32> engine(d);
    const auto points = sobol_points(d);
    std::vector<double> u(d);
    for (std::size_t k = 0; k < 3000; ++k) {
      points(k, u.data());
      // The engine's whole numbers have 32 bits; multiplying by 2^-32 brings them below 1 without
      // rounding in a double, so equality is fair.
      for (std::size_t j = 0; j < d; ++j) ASSERT_EQ(u[j], double(engine()) * 0x1p-32) << d << " " << k << " " << j;
    }
    // Seeding jumps straight to a far point. The last number is close to the end of what 32 bits
    // hold, where a narrower count would go wrong.
    for (const std::uint32_t k : {999999u, 1u << 20, 4294967000u}) {
      engine.seed(k);
      points(k, u.data());
      for (std::size_t j = 0; j < d; ++j) ASSERT_EQ(u[j], double(engine()) * 0x1p-32) << d << " " << k << " " << j;
    }
  }
}

// On f = sum c_j x_j, every elementary effect of range j is c_j times its
// width: mu* is |c_j| (HIGH - LOW), and sigma 0. Each point of a
// trajectory moves one range from the point before, each range once.
TEST(SampleDesigns, MorrisOnALinearFunction) {
  const std::vector<SampleRange> ranges{range_of("a=0:1"), range_of("b=-5:5"), range_of("c=100:300")};
  // With widths of 1, 10 and 200 the expected mu* are 3, 20 and 100; the negative coefficient
  // shows that absolute values are taken.
  const double coefficients[] = {3, -2, 0.5};
  for (const int levels : {2, 4, 6}) {
    Design design;
    std::string err;
    ASSERT_TRUE(morris_design(size_of(20, 3, 1, levels), design, &err)) << err;
    // A trajectory has a starting point and one more for each of the 3 ranges, so trajectory t
    // begins at point t * 4.
    ASSERT_EQ(design.count, 20u * 4);
    const std::vector<DesignPoint> points = points_of(design);
    std::vector<double> sum(3), sum_abs(3), sum_sq(3), count(3);
    for (std::size_t t = 0; t < 20; ++t) {
      std::set<std::size_t> moved;
      // Starts at 1, as the first point of a trajectory has none before it to compare with.
      for (std::size_t p = 1; p <= 3; ++p) {
        const DesignPoint& before = points[t * 4 + p - 1];
        const DesignPoint& here = points[t * 4 + p];
        EXPECT_EQ(here.mark, std::to_string(t + 1) + ":" + std::to_string(p));
        std::vector<double> x0(3), x1(3);
        std::size_t changed = 0, j = 0;
        for (std::size_t i = 0; i < 3; ++i) {
          x0[i] = std::strtod(range_value(ranges[i], before.u[i], 0).c_str(), nullptr);
          x1[i] = std::strtod(range_value(ranges[i], here.u[i], 0).c_str(), nullptr);
          // Levels lie evenly from 0 to 1, so a coordinate times levels - 1 is a whole number:
          // with 4 levels, 0, 1/3, 2/3 and 1 become 0 to 3.
          const double on_grid = here.u[i] * (levels - 1);
          EXPECT_NEAR(on_grid, std::round(on_grid), 1e-12);
          if (here.u[i] != before.u[i]) changed++, j = i;
        }
        // Also what makes j meaningful: it is the moved range only if exactly one changed.
        ASSERT_EQ(changed, 1u) << "trajectory " << t << " point " << p;
        moved.insert(j);
        double f0 = 0, f1 = 0;
        for (std::size_t i = 0; i < 3; ++i) f0 += coefficients[i] * x0[i], f1 += coefficients[i] * x1[i];
        // Divided by the step in the unit cube, not in the range's own units, which is why the
        // width is part of the effect. A step down changes both signs, so the effect stays the
        // same.
        const double effect = (f1 - f0) / (here.u[j] - before.u[j]);
        sum[j] += effect, sum_abs[j] += std::abs(effect), sum_sq[j] += effect * effect, count[j]++;
      }
      EXPECT_EQ(moved.size(), 3u);
      EXPECT_EQ(points[t * 4].mark, std::to_string(t + 1) + ":0");
    }
    for (std::size_t j = 0; j < 3; ++j) {
      const double width = ranges[j].high - ranges[j].low;
      EXPECT_NEAR(sum_abs[j] / count[j], std::abs(coefficients[j]) * width, 1e-9) << j;
      const double mean = sum[j] / count[j];
      // The mean of the squares less the square of the mean is the variance, 0 when all effects of
      // a range agree.
      EXPECT_NEAR(sum_sq[j] / count[j] - mean * mean, 0, 1e-6) << j;
    }
  }
}

// The Sobol indices of the Ishigami function, estimated from the design's
// blocks (Saltelli's first-order and Jansen's total estimator), lie near
// their known values: the design pairs A, B and each AB_i rightly.
TEST(SampleDesigns, SaltelliGivesTheIshigamiIndices) {
  const std::size_t n = 1024, d = 3;
  Design design;
  std::string err;
  ASSERT_TRUE(saltelli_design(size_of(n, d), design, &err)) << err;
  // Each block has a case for A, one for B and one AB for each range, here 5 cases in the order of
  // the marks below.
  ASSERT_EQ(design.count, n * (d + 2));
  const auto f = [](const std::vector<double>& u) {
    const double pi = std::numbers::pi;
    // Stretches each coordinate from 0 to 1 over -pi to pi, the usual domain of the function.
    const double x1 = -pi + 2 * pi * u[0], x2 = -pi + 2 * pi * u[1], x3 = -pi + 2 * pi * u[2];
    return std::sin(x1) + 7 * std::sin(x2) * std::sin(x2) + 0.1 * std::pow(x3, 4) * std::sin(x1);
  };
  std::vector<double> fa(n), fb(n), fab(n * d);
  DesignPoint p;
  for (std::size_t b = 0; b < n; ++b) {
    for (std::size_t w = 0; w < d + 2; ++w) {
      design.point(b * (d + 2) + w, p);
      const char* const marks[] = {"A", "B", "AB1", "AB2", "AB3"};
      ASSERT_EQ(p.mark, std::to_string(b + 1) + ":" + marks[w]);
      (w == 0 ? fa[b] : w == 1 ? fb[b] : fab[b * d + w - 2]) = f(p.u);
    }
  }
  double mean = 0, var = 0;
  // Mean and variance come from A and B alone. The AB points repeat coordinates of both and would
  // weigh some of them more than once.
  for (std::size_t b = 0; b < n; ++b) mean += fa[b] + fb[b];
  mean /= 2.0 * n;
  for (std::size_t b = 0; b < n; ++b) var += (fa[b] - mean) * (fa[b] - mean) + (fb[b] - mean) * (fb[b] - mean);
  var /= 2.0 * n;
  // The third input has no effect by itself but a total of 0.2437, because it acts only together
  // with the first. This tells the two estimators apart.
  const double first[] = {0.3139, 0.4424, 0}, total[] = {0.5576, 0.4424, 0.2437};
  for (std::size_t i = 0; i < d; ++i) {
    double s = 0, t = 0;
    for (std::size_t b = 0; b < n; ++b) {
      // Relies on AB_i being A with coordinate i taken from B: it shares only that coordinate with
      // B, and all others with A. With A and B the other way round, the sums would estimate
      // something else.
      s += fb[b] * (fab[b * d + i] - fa[b]);
      t += (fa[b] - fab[b * d + i]) * (fa[b] - fab[b * d + i]);
    }
    EXPECT_NEAR(s / n / var, first[i], 0.05) << "S" << i + 1;
    EXPECT_NEAR(t / (2.0 * n) / var, total[i], 0.05) << "ST" << i + 1;
  }
}

// The centre, then each range alone at each level not the centre's.
TEST(SampleDesigns, OneAtATime) {
  // 0 levels stands for the default, which here gives the two ends. With 3 levels the second lies
  // at 0.5, the centre itself, and is left out, so the marks go from 1 to 3. With 4 none lies
  // there and all are kept.
  const struct {
    int levels;
    std::vector<std::string> marks;
    std::vector<double> at;  // of the moved range, in order
  } cases[] = {
      {0, {"centre", "x1:1", "x1:2", "x2:1", "x2:2"}, {0.5, 0, 1, 0, 1}},
      {3, {"centre", "x1:1", "x1:3", "x2:1", "x2:3"}, {0.5, 0, 1, 0, 1}},
      {4, {"centre", "x1:1", "x1:2", "x1:3", "x1:4", "x2:1", "x2:2", "x2:3", "x2:4"},
       {0.5, 0, 1.0 / 3, 2.0 / 3, 1, 0, 1.0 / 3, 2.0 / 3, 1}},
  };
  for (const auto& c : cases) {
    Design design;
    std::string err;
    ASSERT_TRUE(oat_design(size_of(0, 2, 0, c.levels), design, &err)) << err;
    const std::vector<DesignPoint> points = points_of(design);
    ASSERT_EQ(points.size(), c.marks.size()) << c.levels;
    for (std::size_t k = 0; k < points.size(); ++k) {
      EXPECT_EQ(points[k].mark, c.marks[k]);
      // Reads the range's number from the second character of a mark such as x2:1, which works
      // while the names have one digit. The centre moves nothing, so any range would do for it.
      const std::size_t moved = k == 0 ? 0 : c.marks[k][1] - '1';
      EXPECT_DOUBLE_EQ(points[k].u[moved], c.at[k]) << c.marks[k];
      // With two ranges, 1 - moved is the other one, which has to stay at the centre exactly.
      EXPECT_EQ(points[k].u[1 - moved], 0.5) << c.marks[k];
    }
  }
}

TEST(SampleDesigns, Refusals) {
  // Sizes lie just past a limit where they can: one case too many, or one dimension too many.
  // Saltelli reaches the Sobol limit at half as many ranges, since each range needs a coordinate
  // for A and another for B.
  const struct {
    bool (*make)(const DesignSize&, Design&, std::string*);
    DesignSize size;
    const char* says;
  } cases[] = {
      {random_design, size_of(1000001, 2), "random of /n=1000001 is more than the 1000000 cases a study has"},
      {saltelli_design, size_of(200000, 4), "saltelli of /n=200000 makes more than 1000000 cases (6 a point)"},
      {morris_design, size_of(10, 2, 1, 5), "morris needs an even number of /levels"},
      {sobol_design, size_of(1, sobol_most_dimensions() + 1), "sobol takes at most"},
      {saltelli_design, size_of(1, sobol_most_dimensions() / 2 + 1), "saltelli takes at most"},
  };
  for (const auto& c : cases) {
    Design design;
    std::string err;
    EXPECT_FALSE(c.make(c.size, design, &err)) << c.says;
    EXPECT_NE(err.find(c.says), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace sweep
