#include "sweep/analysis/failure_filter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sweep {

double ks_distance(std::span<const double> a, std::span<const double> b) {
  if (a.empty() || b.empty()) return 0;
  std::vector<double> x(a.begin(), a.end()), y(b.begin(), b.end());
  std::sort(x.begin(), x.end());
  std::sort(y.begin(), y.end());
  std::size_t i = 0, j = 0;
  double most = 0;
  while (i < x.size() && j < y.size()) {
    // Past every value equal to the smaller one, in both samples at once.
    const double at = std::min(x[i], y[j]);
    while (i < x.size() && x[i] == at) ++i;
    while (j < y.size() && y[j] == at) ++j;
    most = std::max(most, std::fabs(double(i) / double(x.size()) - double(j) / double(y.size())));
  }
  return most;
}

bool failure_region(std::span<const double> done, std::span<const double> failed, FailureRegion& region) {
  if (failed.empty()) return false;
  // Each failure weighs 1/failed, each case done -1/done; the range of the
  // sorted values with the greatest sum (Kadane's), equal values together.
  struct Point {
    double x;
    bool failed;
  };
  std::vector<Point> points;
  for (const double x : done) points.push_back({x, false});
  for (const double x : failed) points.push_back({x, true});
  std::sort(points.begin(), points.end(), [](const Point& p, const Point& q) { return p.x < q.x; });
  const double wf = 1 / double(failed.size()), wd = done.empty() ? 0 : 1 / double(done.size());
  double best = -2, run = 0;
  std::size_t run_f = 0, run_d = 0, best_f = 0, best_d = 0;
  double run_low = points[0].x;
  for (std::size_t i = 0; i < points.size();) {
    const double at = points[i].x;
    std::size_t f = 0, d = 0;
    for (; i < points.size() && points[i].x == at; ++i) ++(points[i].failed ? f : d);
    if (run <= 0) run = 0, run_f = 0, run_d = 0, run_low = at;
    run += double(f) * wf - double(d) * wd, run_f += f, run_d += d;
    if (run > best) {
      best = run, best_f = run_f, best_d = run_d;
      region.low = run_low, region.high = at;
    }
  }
  // The shares from the counts, exact where the sums of weights are not.
  region.failed_share = double(best_f) / double(failed.size());
  region.done_share = done.empty() ? 0 : double(best_d) / double(done.size());
  return true;
}

}  // namespace sweep
