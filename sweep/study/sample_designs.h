// The designs of ksweep sample: where each case lies in the unit cube of
// the ranges, and for a structured design the mark that tells the analysis
// what the case is to the cases beside it (the "_design" word of its param
// line). Each design is a file of its own; it checks what it is given and
// fills a Design whose point(k) is made when asked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sweep {

// The most levels of each range that oat and morris take.
constexpr int kMostLevels = 1000;

// What every design is given, as the command line gives it.
struct DesignSize {
  std::size_t n = 0;       // /n: points, trajectories or blocks
  std::vector<std::string> names;  // of the ranges: the cube's dimensions
  std::uint64_t seed = 0;
  int levels = 0;          // oat and morris: /levels, or 0 for the default
  std::size_t most = 0;    // the most cases a study has
};

struct DesignPoint {
  std::vector<double> u;  // a coordinate from 0 to 1 for each range
  std::string mark;       // the value of _design, or empty for none
};

struct Design {
  std::size_t count = 0;
  int levels = 0;  // as the design line shows it; 0 for none
  // Point k, made from k alone: asked from several threads at once, in any
  // order.
  std::function<void(std::size_t k, DesignPoint& point)> point;
};

// Each fills design, or says why not in err.
bool random_design(const DesignSize& size, Design& design, std::string* err);
bool lhs_design(const DesignSize& size, Design& design, std::string* err);
bool sobol_design(const DesignSize& size, Design& design, std::string* err);
bool oat_design(const DesignSize& size, Design& design, std::string* err);
bool morris_design(const DesignSize& size, Design& design, std::string* err);
bool saltelli_design(const DesignSize& size, Design& design, std::string* err);

// Point k (from 0) of the Sobol sequence in dimensions, into u: the
// sequence of the Joe-Kuo direction numbers, from its second point on (the
// first lies at the corner of every lower bound); from several threads at
// once.
std::function<void(std::size_t k, double* u)> sobol_points(std::size_t dimensions);
// The most dimensions those direction numbers reach.
std::size_t sobol_most_dimensions();

// The cases of n points of a design that makes per_point cases of each, or
// false with the message when they are more than most.
bool count_cases(const char* design, std::size_t n, std::size_t per_point, std::size_t most, std::size_t& count,
                 std::string* err);

}  // namespace sweep
