/*
 * Builds one HTML page, with its style, script and SVG pictures inline, from the cases of a study.
 * page_draft starts a draft, add_page_row takes the rows one at a time, and page_html turns the
 * finished draft into text. The draft keeps a few numbers for each case, for the pictures, but
 * whole rows only up to fixed limits, so memory stays small for a large study. Rows must be added
 * in the order of the cases that case_at gives, because a case's position links its numbers, its
 * parameters and its place in the table.
 */
#include "sweep/page/report_page.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "sweep/case_file.h"
#include "sweep/page/study_views.h"
#include "sweep/paths.h"
#include "sweep/summary.h"

namespace sweep {

namespace {

// The shown states (outcome.h) in the order the page lists them: done
// first, not run last.
int outcome_at(int i) { return (i + 1) % kShownStates; }

// Indexed by shown state, so the order must be that of shown_state and not the order in which the
// page lists the states.
const char* const kColours[kShownStates] = {
    "#d9d9d9",  // not run
    "#2e9e44",  // done
    "#d62728",  // failed
    "#ff7f0e",  // no status
    "#e0b400",  // no result
    "#8c564b",  // refused
    "#9467bd",  // busy
    "#5b2a86",  // not started
    "#222222",  // fatal
    "#17becf",  // interrupted
    "#e377c2",  // timed out
    "#b0b0b0",  // pending
    "#1f77b4",  // running
    "#7f7f7f",  // lost
    "#c9b3e6",  // changed
};

int state_of(const PageRow& row) { return shown_state(row.view); }

// The outcome, with the back end's word for the state of a lost case; the
// why has a column of its own.
// The runid, marked for a case a halved step added.
std::string shown_runid(const PageRow& row) {
  return row.view.c->added ? row.view.record.runid + " (added)" : row.view.record.runid;
}

std::string shown_outcome(const PageRow& row) { return outcome_text(state_of(row), lost_note(row.view)); }

// Why a case is not done; of a case that has not run and says nothing
// more, that it has not.
std::string shown_why(const PageRow& row) {
  const Record& r = row.view.record;
  return r.why.empty() && r.outcome == Outcome::not_run && row.view.queue == QueueState::none ? "not run yet" : r.why;
}

std::string number(double value, int decimals = 1) {
  // One decimal is enough for SVG coordinates and keeps the page small: 317.468 becomes "317.5".
  // snprintf cuts a longer text off at the buffer's end.
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// A value as a user would write it: 0.1, 300, 1.5e+06.
std::string short_number(double value) {
  char text[48];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

// "0.0215 s", "45.2 s", "12 min 5 s", "3 h 02 min".
std::string duration_text(double seconds) {
  char text[48];
  // The limit is 59.5 and not 60 because the branch below rounds to whole seconds: 59.7 gives 60
  // and so "1 min 0 s", where this branch would print "59.7 s".
  if (seconds < 59.5) {
    std::snprintf(text, sizeof text, "%.3g s", seconds);
    return text;
  }
  // Rounded before the choice of units, so that 3599.6 becomes 3600 and reads "1 h 00 min", never
  // "59 min 60 s".
  const long long s = (long long)(seconds + 0.5);
  if (s < 3600)
    std::snprintf(text, sizeof text, "%lld min %lld s", s / 60, s % 60);
  else
    std::snprintf(text, sizeof text, "%lld h %02lld min", s / 3600, s / 60 % 60);
  return text;
}

// A start of 0 stands for a case that has not started; the pictures and the host counts leave such
// cases out.
bool started(const PageRow& row) { return row.view.record.start > 0; }
bool started(const PageCase& c) { return c.start > 0; }

// The runs of a case, or nothing for none.
std::string attempts_text(const CaseView& view) {
  const std::size_t attempts = attempt_count(view);
  return attempts ? std::to_string(attempts) : "";
}

// The row's value of the value line at index; null when it has none.
const std::string* value_at(const PageRow& row, std::size_t index) {
  return index < row.view.values.size() ? &row.view.values[index] : nullptr;
}

// True only when the whole text is one finite number: "12 s" fails because strtod stops before the
// end, "inf" and "nan" fail the last test. value may have been written even when the result is
// false.
bool as_number(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(value);
}

// The span of time the started cases cover.
struct Span {
  double from = 0;
  double length = 1;
};

// Runs from the earliest start to the latest end, where an end is start plus wall. With no started
// case it gives from 0, which facts_html takes as nothing to tell.
Span span_of(const std::vector<PageCase>& cases) {
  double from = 0, to = 0;
  bool any = false;
  for (const PageCase& c : cases) {
    if (!started(c)) continue;
    const double s = c.start, e = s + c.wall;
    // The first started case sets both ends; starting the minimum from 0 would stretch the span
    // back to the epoch.
    from = any ? std::min(from, s) : s;
    to = any ? std::max(to, e) : e;
    any = true;
  }
  // The length is a divisor in the pictures, so it must not be 0, as it would be for a single case
  // with a wall of 0.
  return Span{from, std::max(to - from, 0.001)};  // a millisecond, as records keep times
}

// The pictures' geometry: a plot area right of a label column.
constexpr double kWidth = 900, kLeft = 130, kPlot = 750;

// Five marks along the plot: the time from the span's start.
void time_axis(std::string& svg, const Span& span, double y) {
  // For a span of 3600 s the marks read "0 s", "15 min 0 s", "30 min 0 s", "45 min 0 s" and "1 h
  // 00 min". The histogram uses the same axis with a span that starts at 0, so there it shows wall
  // times.
  for (int i = 0; i <= 4; ++i) {
    const double x = kLeft + kPlot * i / 4;
    svg += "<line class=\"tick\" x1=\"" + number(x) + "\" y1=\"" + number(y) + "\" x2=\"" + number(x) + "\" y2=\"" +
           number(y + 4) + "\"/><text class=\"axis\" x=\"" + number(x) + "\" y=\"" + number(y + 16) +
           "\" text-anchor=\"middle\">" + html_text(duration_text(span.length * i / 4)) + "</text>";
  }
}

// The scale of a picture, at the top of its label column.
std::string scale_label(const std::string& text) {
  return "<text class=\"axis\" x=\"" + number(kLeft - 6) + "\" y=\"12\" text-anchor=\"end\">" + text + "</text>";
}

// Height and width are units of the viewBox; the style sheet stretches the picture to the width of
// the page, so these numbers set its proportions and not its size on the screen.
std::string svg_open(double height, const std::string& label) {
  return "<svg viewBox=\"0 0 " + number(kWidth, 0) + " " + number(height, 0) + "\" role=\"img\" aria-label=\"" +
         html_text(label) + "\">";
}

// One bar per case on a lane of its host: as many lanes as the host ran
// cases at once.
std::string timeline_bars(const std::vector<PageRow>& rows, const Span& span) {
  // The map sorts the hosts by name. It holds pointers into rows, which must not change while the
  // picture is built.
  std::map<std::string, std::vector<const PageRow*>> by_host;
  for (const PageRow& row : rows)
    if (started(row)) by_host[row.view.record.host].push_back(&row);
  struct Placed {
    const PageRow* row;
    int lane;  // within its host
  };
  std::vector<Placed> placed;
  std::vector<std::pair<std::string, int>> hosts;  // name, lanes
  std::size_t lanes_in_all = 0;
  for (const auto& [host, list] : by_host) {
    std::vector<Interval> intervals;
    for (const PageRow* row : list) {
      const Record& r = row->view.record;
      intervals.push_back({r.start, r.start + r.wall});
    }
    // Lanes are numbered from 0 within each host, and lanes[i] belongs to list[i], so the highest
    // lane plus one is the number of lanes that the host needs.
    const std::vector<int> lanes = interval_lanes(intervals);
    int count = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
      placed.push_back({list[i], lanes[i]});
      count = std::max(count, lanes[i] + 1);
    }
    hosts.push_back({host, count});
    lanes_in_all += std::size_t(count);
  }
  // Lanes share about 480 units of height: 100 lanes get 4.8 each, 20 lanes would get 24 and are
  // held at 16, 200 would get 2.4 and are held at 3, so the picture grows taller from there. The
  // inner max avoids dividing by 0 when there are no lanes.
  const double lane_height = std::clamp(480.0 / double(std::max<std::size_t>(lanes_in_all, 1)), 3.0, 16.0);
  constexpr double kGap = 6;
  const double height = double(lanes_in_all) * lane_height + double(hosts.size()) * kGap + 24;
  std::string svg = svg_open(height, "a bar per case on its host, over time");
  double y = 0;
  std::size_t next = 0;
  for (const auto& [host, lanes] : hosts) {
    svg += "<text class=\"host\" x=\"" + number(kLeft - 6) + "\" y=\"" + number(y + 12) + "\" text-anchor=\"end\">" +
           html_text(host) + "</text>";
    // next runs on from host to host and is not reset: placed was filled in the order of hosts, so
    // the bars of one host stand together and the loop stops at the first of the next.
    for (; next < placed.size() && placed[next].row->view.record.host == host; ++next) {
      const Record& r = placed[next].row->view.record;
      // The span maps onto the plot area: in a span of 100 s, a case that starts 25 s in stands at
      // 130 + 0.25 * 750 = 317.5.
      const double x = kLeft + (r.start - span.from) / span.length * kPlot;
      // Cut at the right edge of the plot first, then raised to 0.6 so that a very short case can
      // still be seen.
      const double w = std::max(std::min(r.wall / span.length * kPlot, kLeft + kPlot - x), 0.6);
      // The bar fills 85 % of its lane, which leaves a gap to the lane below. Its title is what
      // the browser shows when the pointer rests on it.
      svg += "<rect class=\"mark " + outcome_class(state_of(*placed[next].row)) + "\" x=\"" + number(x) + "\" y=\"" +
             number(y + placed[next].lane * lane_height) + "\" width=\"" + number(w) + "\" height=\"" +
             number(lane_height * 0.85) + "\"><title>line " + std::to_string(r.line) + " " + html_text(r.runid) +
             ": " + html_text(shown_outcome(*placed[next].row)) + ", " + duration_text(r.wall) + "</title></rect>";
    }
    y += lanes * lane_height + kGap;
  }
  time_axis(svg, span, y);
  return svg + "</svg>";
}

// The number of cases running over time, stacked by outcome: for each
// slice of time the mean number running in it.
std::string timeline_running(const std::vector<PageCase>& cases, const Span& span) {
  constexpr int slices = 300;
  const double slice = span.length / slices;
  // running first collects the partly filled slices at both ends of each case; steps records where
  // the full slices between them begin and end. A case thus costs the same few additions however
  // many slices it covers. The extra elements give the steps room past the last slice.
  std::vector<std::vector<double>> running(kShownStates, std::vector<double>(slices + 1, 0));
  std::vector<std::vector<double>> steps(kShownStates, std::vector<double>(slices + 2, 0));
  for (const PageCase& c : cases) {
    if (!started(c)) continue;
    const double s = (c.start - span.from) / slice, e = s + c.wall / slice;
    const int o = c.state;
    // A case that ends with the span has e at 300, one past the last slice, so both indices are
    // held at 299.
    const int first = std::min(int(s), slices - 1), last = std::min(int(e), slices - 1);
    if (first == last) {
      // A case within one slice adds the part of it that it fills: a quarter of a slice counts as
      // 0.25 running cases.
      running[o][first] += e - s;
    } else {
      // For a case from 2.25 to 5.5, slice 2 gets 0.75 and slice 5 gets 0.5; the steps are +1 at 3
      // and -1 at 5, which fills slices 3 and 4. When the two slices are neighbours, both steps
      // fall on the same slice and cancel out.
      running[o][first] += first + 1 - s;
      running[o][last] += e - last;
      steps[o][first + 1] += 1;  // whole slices between
      steps[o][last] -= 1;
    }
  }
  double most = 1;
  std::vector<double> total(slices, 0);
  for (int o = 0; o < kShownStates; ++o) {
    // The running sum of the steps is the number of cases that fill the whole slice; added to the
    // partial amounts it gives the mean number running in it.
    double level = 0;
    for (int i = 0; i < slices; ++i) {
      level += steps[o][i];
      running[o][i] += level;
      total[i] += running[o][i];
    }
  }
  // most began at 1, so it can be divided by even when hardly anything ran, and a low curve is not
  // blown up to the full height.
  for (const double t : total) most = std::max(most, t);
  constexpr double kHeight = 220;
  std::string svg = svg_open(kHeight + 30, "the number of cases running over time, by outcome");
  svg += scale_label(number(most, 0) + " running");
  // The top of the areas drawn so far, slice by slice; each further state is stacked on it.
  std::vector<double> below(slices, 0);
  for (int i = 0; i < kShownStates; ++i) {
    const int o = outcome_at(i);
    bool any = false;
    for (int k = 0; k < slices && !any; ++k) any = running[std::size_t(o)][std::size_t(k)] > 0;
    // A state that no case was running in gets no path. It adds nothing to below either, so
    // skipping it leaves the stack as it is.
    if (!any) continue;
    std::string top, bottom;
    for (int k = 0; k < slices; ++k) {
      const double x0 = kLeft + kPlot * k / slices, x1 = kLeft + kPlot * (k + 1) / slices;
      const double y0 = kHeight - below[std::size_t(k)] / most * kHeight;
      const double y1 = kHeight - (below[std::size_t(k)] + running[std::size_t(o)][std::size_t(k)]) / most * kHeight;
      // The upper edge goes from left to right as a staircase, two points to a slice, since the
      // value is a mean over the slice and not a point on a slope.
      top += (k == 0 ? "M" : "L") + number(x0) + " " + number(y1) + "L" + number(x1) + " " + number(y1);
      // Each piece is put in front of the earlier ones, so the lower edge runs back from right to
      // left and the path closes around the area without crossing itself.
      bottom = "L" + number(x1) + " " + number(y0) + "L" + number(x0) + " " + number(y0) + bottom;
      below[std::size_t(k)] += running[std::size_t(o)][std::size_t(k)];
    }
    svg += "<path class=\"area " + outcome_class(o) + "\" d=\"" + top + bottom + "Z\"><title>" +
           shown_state_name(o) + "</title></path>";
  }
  time_axis(svg, span, kHeight + 2);
  return svg + "</svg>";
}

// Bars of how many cases took how long, stacked by outcome.
std::string wall_histogram(const std::vector<PageCase>& cases) {
  constexpr int kBins = 40;
  constexpr double kHeight = 160;
  double longest = 0;
  for (const PageCase& c : cases)
    if (started(c)) longest = std::max(longest, c.wall);
  // Forty bins cover 0 to the longest wall: with 80 s as the longest, a bin is 2 s wide. If no
  // case took any time, a width of 1 keeps the division valid and puts them all in bin 0.
  const double bin = longest > 0 ? longest / kBins : 1;
  std::vector<std::vector<std::size_t>> counts(kBins, std::vector<std::size_t>(kShownStates, 0));
  // The longest case lands exactly on the upper limit, 80 / 2 = 40, and is held in the last bin,
  // 39.
  for (const PageCase& c : cases)
    if (started(c)) ++counts[std::size_t(std::min(int(c.wall / bin), kBins - 1))][c.state];
  // The tallest bin sets the scale; starting from 1 avoids a division by 0 when all bins are
  // empty.
  std::size_t most = 1;
  for (const auto& c : counts) {
    std::size_t sum = 0;
    for (const std::size_t n : c) sum += n;
    most = std::max(most, sum);
  }
  std::string svg = svg_open(kHeight + 30, "the number of cases by wall time");
  svg += scale_label(std::to_string(most) + " cases");
  const double w = kPlot / kBins;
  for (int b = 0; b < kBins; ++b) {
    // SVG counts y downwards, so the stack starts at the bottom, kHeight, and each state's bar
    // moves y up by its own height before it is drawn.
    double y = kHeight;
    for (int i = 0; i < kShownStates; ++i) {
      const int o = outcome_at(i);
      const std::size_t n = counts[std::size_t(b)][std::size_t(o)];
      if (n == 0) continue;
      const double h = double(n) / double(most) * kHeight;
      y -= h;
      // The bin is 18.75 units wide; a unit is left free on each side so that neighbouring bars
      // stay apart.
      svg += "<rect class=\"" + outcome_class(o) + "\" x=\"" + number(kLeft + b * w + 1) + "\" y=\"" +
             number(y) + "\" width=\"" + number(w - 2) + "\" height=\"" + number(h) + "\"><title>" +
             std::to_string(n) + " " + shown_state_name(o) + ", " + duration_text(b * bin) + " to " +
             duration_text((b + 1) * bin) + "</title></rect>";
    }
  }
  time_axis(svg, Span{0, longest > 0 ? longest : 1}, kHeight + 2);
  return svg + "</svg>";
}

// One small picture of a value against a parameter: a dot per case, or for
// many cases the least, mean and greatest value at each of a number of
// steps of the parameter. A parameter that is not a number everywhere is
// drawn by its distinct values in the order they appear.
std::string value_plot(const PageDraft& draft, const std::string& parameter, std::size_t value_index,
                       const std::string& value) {
  std::vector<std::pair<double, double>> points;
  std::vector<std::string> categories;
  bool numeric = true;
  const std::size_t count = draft.cases.size();
  // The kind of axis must be known before any point is placed, hence a pass of its own over all
  // cases. One value that is not a number makes the whole axis one of categories; a case that
  // lacks the parameter has no say.
  for (std::size_t i = 0; i < count && numeric; ++i) {
    const Parameters params = parameters_of(draft.case_at(i).params);
    const std::string* p = parameter_value(params, parameter);
    double x;
    if (p && !as_number(*p, x)) numeric = false;
  }
  for (std::size_t i = 0; i < count; ++i) {
    // The values lie in one flat array, value_count of them to a case: with 3 values, value 1 of
    // case 4 is at 4 * 3 + 1 = 13. NaN marks a value that is absent or not a number, and such a
    // case gives no dot.
    const double y = draft.values[i * draft.value_count + value_index];
    if (std::isnan(y)) continue;
    const Parameters params = parameters_of(draft.case_at(i).params);
    const std::string* p = parameter_value(params, parameter);
    double x = 0;
    if (!p) continue;
    if (numeric) {
      as_number(*p, x);
    } else {
      auto at = std::find(categories.begin(), categories.end(), *p);
      // For a new text the search ends at the end of the list, so x is the index the text gets
      // when it is appended just below. The order matters, because push_back may invalidate the
      // iterator.
      x = double(at - categories.begin());
      if (at == categories.end()) categories.push_back(*p);
    }
    points.push_back({x, y});
  }
  constexpr double kW = 280, kH = 180, kL = 50, kB = 30;
  std::string svg = "<figure><svg viewBox=\"0 0 " + number(kW, 0) + " " + number(kH, 0) +
                    "\" role=\"img\" aria-label=\"" + html_text(value + " against " + parameter) + "\">";
  if (!points.empty()) {
    double x0 = points[0].first, x1 = x0, y0 = points[0].second, y1 = y0;
    for (const auto& [x, y] : points) {
      x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    }
    // Where all points share one x or one y the extent would be 0; 1 takes its place, and the dots
    // then sit at the left or the bottom.
    const double xs = x1 > x0 ? x1 - x0 : 1, ys = y1 > y0 ? y1 - y0 : 1;
    // x runs from 60 to 270 in a picture 280 wide. y is turned over, the least value at 144 and
    // the greatest at 10, because SVG counts downwards.
    const auto px = [&](double x) { return number(kL + 10 + (x - x0) / xs * (kW - kL - 20)); };
    const auto py = [&](double y) { return number(kH - kB - 6 - (y - y0) / ys * (kH - kB - 16)); };
    if (points.size() <= kPointsUpTo) {
      for (const auto& [x, y] : points)
        svg += "<circle class=\"dot\" cx=\"" + px(x) + "\" cy=\"" + py(y) + "\" r=\"2.5\"/>";
    } else {
      constexpr int kSteps = 60;
      struct Step {
        double low = 0, high = 0, sum = 0;
        std::size_t n = 0;
      };
      std::vector<Step> steps(kSteps);
      for (const auto& [x, y] : points) {
        // The parameter's range is cut into 60 equal steps: over 0 to 120 a step is 2 wide, and
        // the greatest value would get index 60 and is held in step 59.
        Step& s = steps[std::size_t(std::min(int((x - x0) / xs * kSteps), kSteps - 1))];
        // The first value of a step sets both limits, since the zeros they begin with are no
        // measured values. n must therefore be raised only after this line.
        s.low = s.n ? std::min(s.low, y) : y, s.high = s.n ? std::max(s.high, y) : y;
        s.sum += y, ++s.n;
      }
      for (int k = 0; k < kSteps; ++k) {
        const Step& s = steps[std::size_t(k)];
        if (s.n == 0) continue;
        // The mark stands in the middle of its step, wherever in the step the points lie.
        const std::string x = px(x0 + xs * (k + 0.5) / kSteps);
        svg += "<line class=\"range\" x1=\"" + x + "\" y1=\"" + py(s.low) + "\" x2=\"" + x + "\" y2=\"" + py(s.high) +
               "\"/><circle class=\"dot\" cx=\"" + x + "\" cy=\"" + py(s.sum / double(s.n)) + "\" r=\"2.5\"/>";
      }
    }
    // The labels give the ends of both axes. For categories these are the first and the last text
    // met, which lie at the least and the greatest x.
    const std::string bottom = number(kH - kB + 12), left = number(kL + 10), right = number(kW - 10);
    svg += "<text class=\"axis\" x=\"" + left + "\" y=\"" + bottom + "\">" +
           html_text(numeric ? short_number(x0) : categories.front()) +
           "</text><text class=\"axis\" x=\"" + right + "\" y=\"" + bottom + "\" text-anchor=\"end\">" +
           html_text(numeric ? short_number(x1) : categories.back()) +
           "</text><text class=\"axis\" x=\"" + number(kL + 4) + "\" y=\"" + py(y1) + "\" text-anchor=\"end\">" +
           short_number(y1) + "</text><text class=\"axis\" x=\"" + number(kL + 4) + "\" y=\"" + py(y0) +
           "\" text-anchor=\"end\">" + short_number(y0) + "</text>";
  }
  svg += "</svg><figcaption>" + html_text(value) + " against " + html_text(parameter) + " (" +
         std::to_string(points.size()) + " cases)</figcaption></figure>";
  return svg;
}

// The class names and ids used here are written by the functions of this page and looked up by its
// script, so a change of one must be made in all of them. The legend's squares take their colour
// from --c, which colour_rules sets for each state.
const char* const kStyle =
    "body{font:14px/1.4 system-ui,sans-serif;margin:1.5em auto;max-width:1100px;padding:0 1em;color:#222}"
    "h1{font-size:1.5em;margin:0 0 .3em}h2{font-size:1.15em;margin:1.6em 0 .4em}"
    "dl.facts{display:grid;grid-template-columns:max-content 1fr;gap:.1em 1em;margin:0}dt{color:#666}dd{margin:0}"
    "svg{width:100%;height:auto;display:block}ul.legend{list-style:none;padding:0;display:flex;flex-wrap:wrap;"
    "gap:.3em 1.2em;margin:.4em 0}ul.legend li::before{content:'';display:inline-block;width:.8em;height:.8em;"
    "margin-right:.35em;background:var(--c)}"
    "table{border-collapse:collapse;font-size:13px}th,td{padding:.15em .6em;text-align:left;border-bottom:1px "
    "solid #eee;white-space:nowrap}td.why{white-space:pre-wrap}th{background:#f4f4f4;position:sticky;top:0}"
    "table.sortable th{cursor:pointer}th[aria-sort=ascending]::after{content:' \\25B2'}"
    "th[aria-sort=descending]::after{content:' \\25BC'}.num{text-align:right}"
    ".mark{stroke:#fff;stroke-width:.5}text{font-size:11px;fill:#444}.tick{stroke:#999}.dot{fill:#1f77b4}.range{stroke:#1f77b4;stroke-width:1.5}"
    "figure{display:inline-block;margin:0 1em 1em 0;width:280px}figcaption{font-size:12px;color:#444}"
    "p.note{color:#666}";

// Each state gets its colour twice: fill for the shapes in the pictures, and --c for the squares
// of the legend, which are HTML elements that fill does not colour.
std::string colour_rules() {
  std::string css;
  for (int o = 0; o < kShownStates; ++o) {
    const std::string c = outcome_class(o);
    css += "." + c + "{fill:" + kColours[o] + ";--c:" + kColours[o] + "}";
  }
  return css;
}

// Sorts the table of all cases by a column at a click on its heading and,
// of a table longer than a page, shows a page of its rows at a time (the
// style sheet of #rows-shown hides the others), the first after a sort.
// The address keeps the order and the page (#sort=NAME, "-" after it for
// descending, and page=N, joined by "&"), so that a reload keeps them.
const char* const kScript =
    "(function(){var t=document.getElementById('all');if(!t)return;var b=t.tBodies[0],h=t.tHead.rows[0].cells;"
    "var g=document.getElementById('pages'),per=g?+g.dataset.rows:0,at=1,order='';"
    "function key(c,n){var s=c.textContent;if(!n)return s;var v=parseFloat(s);return isNaN(v)?-Infinity:v}"
    "function sort(i,down){var n=h[i].classList.contains('num'),r=Array.prototype.slice.call(b.rows);"
    "r.sort(function(x,y){var a=key(x.cells[i],n),c=key(y.cells[i],n);"
    "var d=n?(a<c?-1:a>c?1:0):String(a).localeCompare(c,undefined,{numeric:true});return down?-d:d});"
    "var f=document.createDocumentFragment();r.forEach(function(x){f.appendChild(x)});b.appendChild(f);"
    "for(var j=0;j<h.length;j++)h[j].removeAttribute('aria-sort');"
    "h[i].setAttribute('aria-sort',down?'descending':'ascending');order=encodeURIComponent(h[i].textContent)+(down?'-':'');"
    "page(1)}"
    "function page(k){if(!g)return;var n=b.rows.length,last=Math.ceil(n/per),p=g.querySelectorAll('button');"
    "at=Math.max(1,Math.min(k,last));document.getElementById('rows-shown').textContent="
    "'#all tbody tr:nth-child(-n+'+(at-1)*per+'),#all tbody tr:nth-child(n+'+(at*per+1)+'){display:none}';"
    "g.querySelector('span').textContent=((at-1)*per+1)+' to '+Math.min(at*per,n);p[0].disabled=at===1;p[1].disabled=at===last}"
    "function keep(){var k=[];if(order)k.push('sort='+order);if(at>1)k.push('page='+at);"
    "history.replaceState(null,'',k.length?'#'+k.join('&'):location.pathname+location.search)}"
    "Array.prototype.forEach.call(h,function(c,i){c.tabIndex=0;c.addEventListener('click',function(){"
    "sort(i,c.getAttribute('aria-sort')==='ascending');keep()})});"
    "if(g){var p=g.querySelectorAll('button');p[0].addEventListener('click',function(){page(at-1);keep()});"
    "p[1].addEventListener('click',function(){page(at+1);keep()})}"
    "location.hash.replace(/^#/,'').split('&').forEach(function(part){var kv=part.split('='),v=kv[1]||'';"
    "if(kv[0]==='sort'){var down=/-$/.test(v),w=decodeURIComponent(down?v.slice(0,-1):v);"
    "Array.prototype.forEach.call(h,function(c,i){if(c.textContent===w)sort(i,down)})}"
    "if(kv[0]==='page')page(+v||1)});"
    "t.classList.add('sortable')})();";

// The text is escaped here, so callers pass it raw; cls goes in as it stands. The cell is left
// open, as HTML lets the next cell or the end of the row close it.
void cell(std::string& html, const std::string& text, const char* cls = nullptr) {
  html += cls ? std::string("<td class=\"") + cls + "\">" : "<td>";
  html += html_text(text);
}

// Links to korva's output and error kept in the sweep folder, then to the
// run's own files.
std::string output_links(const PageStudy& study, const PageRow& row) {
  const Record& r = row.view.record;
  NamedValues links;
  // out_link has to end in "/", since the path kept in the record is simply appended. The two
  // encodings do different work: url_path makes a valid URL, and html_text below makes that URL
  // fit for an attribute.
  if (!r.out.empty()) links.emplace_back("out", study.out_link + url_path(r.out));
  if (!r.err.empty()) links.emplace_back("err", study.out_link + url_path(r.err));
  links.insert(links.end(), row.files.begin(), row.files.end());
  std::string html;
  for (const auto& [label, url] : links)
    html += std::string(html.empty() ? "" : " ") + "<a href=\"" + html_text(url) + "\">" + html_text(label) + "</a>";
  return html;
}

// The case file, hosts, start and elapsed time.
std::string facts_html(const PageStudy& study, const PageDraft& draft, const Span& span) {
  std::string html = "<h1>" + html_text(study.case_file) + "</h1><dl class=\"facts\"><dt>Cases<dd>" +
                     std::to_string(draft.cases.size()) + "<dt>Hosts<dd>";
  bool first = true;
  for (const auto& [host, n] : draft.hosts) {
    html += (first ? "" : ", ") + html_text(host) + " (" + std::to_string(n) + ")";
    first = false;
  }
  // from is 0 when no case has started, and then both the start and the elapsed time are left out.
  if (span.from > 0)
    html += "<dt>Started<dd>" + local_time_text((long long)span.from) + "<dt>Elapsed<dd>" + duration_text(span.length);
  return html + "<dt>Written<dd>" + local_time_text(study.written) + "</dl>\n";
}

// The counts per outcome: a bar, and the numbers under it.
std::string outcomes_html(const Tally& tally) {
  // The bar and the legend are built in one pass but kept in two strings, because the whole bar
  // comes before the list.
  std::string html = "<h2>Outcomes</h2><svg id=\"counts\" viewBox=\"0 0 " + number(kWidth, 0) +
                     " 24\" role=\"img\" aria-label=\"the cases by outcome\">";
  std::string legend = "<ul class=\"legend\">";
  double x = 0;
  for (int i = 0; i < kShownStates; ++i) {
    const int o = outcome_at(i);
    const std::size_t n = tally.counts[o];
    if (n == 0) continue;
    const std::string name = shown_state_name(o), cls = outcome_class(o);
    // With 30 of 120 cases the part is 225 of the 900 units wide. n is above 0 here, and
    // add_page_row raises total along with the counts, so total is not 0.
    const double w = double(n) / double(tally.total) * kWidth;
    html += "<rect class=\"" + cls + "\" x=\"" + number(x) + "\" y=\"0\" width=\"" + number(w) +
            "\" height=\"24\"><title>" + std::to_string(n) + " " + name + "</title></rect>";
    legend += "<li class=\"" + cls + "\"><b>" + std::to_string(n) + "</b> " + name + "</li>";
    x += w;
  }
  return html + "</svg>" + legend + "</ul>\n";
}

// The cases not done, with why, attempts and their output; the first
// kNotDoneRowsUpTo of them.
std::string not_done_html(const PageStudy& study, const std::vector<PageRow>& rows, std::size_t not_done) {
  // not_done is the full number from the tally, while rows is cut off at its limit; the difference
  // between the two is what the note under the table reports.
  if (not_done == 0) return "";
  std::string html =
      "<h2>Not done</h2><table id=\"notdone\"><thead><tr><th class=\"num\">line<th>folder<th>runid<th>outcome"
      "<th>why<th class=\"num\">attempts<th>output<tbody>";
  for (const PageRow& row : rows) {
    html += "<tr class=\"nd\">";
    cell(html, std::to_string(row.view.record.line), "num");
    cell(html, row.view.record.folder);
    cell(html, shown_runid(row));
    // The string that outcome_class returns lives until the end of this statement, so its c_str()
    // stays valid during the call.
    cell(html, shown_outcome(row), outcome_class(state_of(row)).c_str());
    cell(html, shown_why(row), "why");
    cell(html, attempts_text(row.view), "num");
    html += "<td>" + output_links(study, row) + "</tr>\n";
  }
  html += "</table>";
  if (not_done > rows.size())
    html += "<p class=\"note\">" + std::to_string(rows.size()) + " of " + std::to_string(not_done) +
            " shown; the table below and the CSV have them all.</p>";
  return html + "\n";
}

// True when a large study's table keeps row a before row b: the cases not
// done first, then the longest, then the earlier in the file.
bool kept_before(const PageDraft::Kept& a, const PageDraft::Kept& b) {
  // When only one of the two is done, a goes first exactly when b is the done one. The position in
  // the file settles ties, so no two cases rank equal and the choice of rows does not depend on
  // the heap's inner order.
  if (a.done != b.done) return b.done;
  if (a.wall != b.wall) return a.wall > b.wall;
  return a.at < b.at;
}

// The rows of the table of all cases, in the order of the file.
std::vector<const PageRow*> table_rows(const PageDraft& draft) {
  // kept is in heap order and the draft is const, so a copy is sorted. The pointers returned refer
  // to the draft's slots and are good only as long as the draft is left unchanged.
  std::vector<PageDraft::Kept> kept = draft.kept;
  std::sort(kept.begin(), kept.end(), [](const PageDraft::Kept& a, const PageDraft::Kept& b) { return a.at < b.at; });
  std::vector<const PageRow*> rows;
  for (const PageDraft::Kept& k : kept) rows.push_back(&draft.slots[k.slot]);
  return rows;
}

// The style that hides all but the first page of a long table (its script
// shows the others); empty for a table of one page.
std::string rows_shown_style(std::size_t rows) {
  // For a page of P rows the selector n+(P+1) matches row P+1 and all after it. The script later
  // replaces the text of this same element, which it finds by its id.
  if (rows <= kTablePageRows) return "";
  return "<style id=\"rows-shown\">#all tbody tr:nth-child(n+" + std::to_string(kTablePageRows + 1) +
         "){display:none}</style>";
}

// The table of all cases, which the script sorts and pages. A table of a
// large study holds the cases not done and then the longest, in the order
// of the file; the CSV holds every case.
std::string cases_html(const PageStudy& study, const PageDraft& draft) {
  const std::vector<std::string>& parameters = study.columns.params;
  const std::vector<std::string>& values = study.columns.values;
  // These were settled over all cases and not only those in the table, so a column may be present
  // and still be empty in every row shown. Heading and rows must test the same conditions, or the
  // cells would slip under the wrong heading.
  const bool any_attempts = draft.any_attempts, any_why = draft.any_why;
  const std::vector<const PageRow*> table = table_rows(draft);
  const std::size_t total = draft.cases.size();
  std::string html = "<h2>All cases</h2><p><a href=\"" + html_text(study.csv_link) + "\">" +
                     html_text(study.csv_link) + "</a>: the table as CSV";
  if (table.size() < total)
    html += "; below, " + std::to_string(table.size()) + " of the " + std::to_string(total) +
            " cases (those not done, then the longest)";
  html += ".</p>";
  // The script reads the page size from data-rows, writes the range into the span and takes the
  // first button as previous and the second as next, so their order matters. Without this
  // paragraph it does no paging.
  if (table.size() > kTablePageRows)
    html += "<p id=\"pages\" data-rows=\"" + std::to_string(kTablePageRows) + "\">Rows <span>1 to " +
            std::to_string(kTablePageRows) + "</span> of " + std::to_string(table.size()) +
            " <button type=\"button\" disabled>previous</button> <button type=\"button\">next</button></p>";
  html += "<table id=\"all\"><thead><tr><th class=\"num\">line<th>folder<th>runid";
  if (study.columns.from) html += "<th>start case";
  for (const std::string& p : parameters) html += "<th>" + html_text(p);
  html += "<th>outcome";
  if (any_attempts) html += "<th class=\"num\">attempts";
  html += "<th class=\"num\">code<th>start<th class=\"num\">wall<th>host";
  // The class num on a heading does more than align it: the script sorts such a column by number
  // and the others as text.
  for (const std::string& v : values) html += "<th class=\"num\">" + html_text(v);
  if (any_why) html += "<th>why";
  html += "<tbody>";
  for (const PageRow* row : table) {
    const Record& r = row->view.record;
    html += "<tr>";
    cell(html, std::to_string(r.line), "num");
    cell(html, r.folder);
    cell(html, shown_runid(*row));
    if (study.columns.from) cell(html, from_runid(row->view));
    const Parameters params = parameters_of(row->view.c->params);
    for (const std::string& p : parameters) {
      const std::string* value = parameter_value(params, p);
      // A case without the parameter still gets an empty cell, which keeps the cells after it in
      // their columns.
      cell(html, value ? *value : "");
    }
    cell(html, shown_outcome(*row), outcome_class(state_of(*row)).c_str());
    if (any_attempts) cell(html, attempts_text(row->view), "num");
    cell(html, r.code, "num");
    // A case that has not started has 0 as its start, which would otherwise be shown as a date in
    // 1970.
    cell(html, started(*row) ? local_time_text(r.start) : "");
    cell(html, started(*row) ? number(r.wall) : "", "num");
    cell(html, r.host);
    for (std::size_t v = 0; v < values.size(); ++v) {
      const std::string* value = value_at(*row, v);
      cell(html, value ? *value : "", "num");
    }
    if (any_why) cell(html, shown_why(*row), "why");
    html += "</tr>\n";
  }
  return html + "</table>\n";
}

}  // namespace

// Makes one CSS class of a shown state's name, "timed out" giving "o-timed-out"; a space left in
// would split it into two classes. The style rules, the pictures and the tables all take the class
// from here.
std::string outcome_class(int state) {
  std::string name = shown_state_name(state);
  std::replace(name.begin(), name.end(), ' ', '-');
  return "o-" + name;
}

// Escapes both kinds of quotes as well, so the result fits in an attribute and not only between
// tags. Bytes beyond ASCII pass through unchanged, in line with the utf-8 that the page declares.
std::string html_text(const std::string& text) {
  std::string html;
  html.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': html += "&amp;"; break;
      case '<': html += "&lt;"; break;
      case '>': html += "&gt;"; break;
      case '"': html += "&quot;"; break;
      case '\'': html += "&#39;"; break;
      default: html += c;
    }
  }
  return html;
}

// Encodes one name, not a path: a "/" in it becomes "%2F". "a b.log" gives "a%20b.log", and a
// letter of two bytes in UTF-8 gives two escapes, such as "%C3%A9".
std::string url_part(const std::string& name) {
  std::string url;
  // The bytes are taken as unsigned because isalnum is undefined for negative values, and a
  // sign-extended char would print more than two hex digits.
  for (const unsigned char c : name) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      url += char(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      url += hex;
    }
  }
  return url;
}

// The separators are kept as "/" and only the names between them are encoded, so "logs/a b.txt"
// becomes "logs/a%20b.txt". The last name has no separator after it and is added at the return.
std::string url_path(const std::string& path) {
  std::string url, part;
  for (const char c : path) {
    if (is_path_separator(c)) {
      url += url_part(part) + "/";
      part.clear();
    } else {
      part += c;
    }
  }
  return url + url_part(part);
}

// Puts each interval, by order of start, on the first lane that is free by then, and opens a new
// lane only when none is. Slack aside, 0 to 50, 10 to 30 and 40 to 60 get lanes 0, 1 and 1. Taking
// them by start is what keeps the number of lanes at the most that overlap at once.
std::vector<int> interval_lanes(const std::vector<Interval>& intervals) {
  std::vector<std::size_t> order(intervals.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return intervals[a].start < intervals[b].start; });
  std::vector<int> lanes(intervals.size(), 0);
  std::vector<double> lane_end;  // of each lane's last interval
  // Goes by start, but the result is stored under the interval's own index, so callers can match
  // lanes to what they passed in.
  for (const std::size_t i : order) {
    const Interval& in = intervals[i];
    std::size_t lane = 0;
    while (lane < lane_end.size() && lane_end[lane] > in.start + kLaneSlack) ++lane;
    // The 0 only makes room; the next line sets the real end, for a new lane as for a reused one.
    if (lane == lane_end.size()) lane_end.push_back(0);
    lane_end[lane] = in.end;
    lanes[i] = int(lane);
  }
  return lanes;
}

// Makes the empty draft that add_page_row fills. case_at is kept and called again when the page is
// written, so whatever it refers to must live as long as the draft.
PageDraft page_draft(const PageStudy& study, std::size_t count, CaseAt case_at) {
  PageDraft draft;
  draft.case_at = std::move(case_at);
  draft.value_count = study.columns.values.size();
  draft.cases.reserve(count);
  // Room for every value of every case is taken at once, while full rows get room only up to the
  // table's limit.
  draft.values.reserve(count * draft.value_count);
  draft.kept.reserve(std::min(count, kTableRowsUpTo));
  draft.slots.reserve(std::min(count, kTableRowsUpTo));
  // Only a study with a design gets a sampled table; it uses draft.case_at because the parameter
  // has been moved from. Any error is kept in the draft and handed on when the page is written.
  if (!study.design.empty())
    study_table(study.design, study.columns.values, count, draft.case_at, draft.sampled, &draft.sampled_error);
  return draft;
}

void add_page_row(PageDraft& draft, PageRow row) {
  // view and r refer into row, which is moved into the table's slots at the end; anything that
  // reads their texts has to come before that.
  const CaseView& view = row.view;
  const Record& r = view.record;
  // Taken before the case is appended, so it is this case's own index, the same that case_at
  // understands.
  const std::size_t at = draft.cases.size();
  count(draft.tally, r.outcome, view.queue);
  ++draft.tally.total;
  // Kept for every case, so it is small on purpose; the 15 shown states fit easily in a byte.
  draft.cases.push_back(PageCase{r.start, r.wall, std::uint8_t(state_of(row))});
  for (std::size_t v = 0; v < draft.value_count; ++v) {
    const std::string* text = value_at(row, v);
    double y = 0;
    // The value must be reset here, as as_number may leave a partial or infinite number in y when
    // it fails. A NaN is stored rather than nothing, so that each case takes up exactly
    // value_count places.
    if (!text || !as_number(*text, y)) y = std::nan("");
    draft.values.push_back(y);
  }
  if (!draft.sampled.state.empty()) add_case_view(draft.sampled, at, view);  // of a design line that reads
  draft.any_attempts |= attempt_count(view) > 0;
  // shown_why also gives "not run yet", so a single case still waiting without a queue state is
  // enough for the column to appear.
  draft.any_why |= !shown_why(row).empty();
  if (started(row)) {
    // The first started cases are copied whole for the bars. The one that passes the limit empties
    // the list, and since the counter goes on rising, nothing is added again; page_html tests the
    // same limit to choose the other picture.
    ++draft.hosts[r.host];
    // A bar each only while they are few.
    if (++draft.started <= kTimelineBarsUpTo) draft.bars.push_back(row);
    else if (!draft.bars.empty()) draft.bars = {};
  }
  const bool done = r.outcome == Outcome::done;
  // A copy, because the same row may also be moved into a slot of the table below.
  if (!done && draft.not_done.size() < kNotDoneRowsUpTo) draft.not_done.push_back(row);
  // The table keeps the best rows: the worst one kept at the front of the
  // heap makes way for a better one.
  const PageDraft::Kept kept{done, r.wall, at, draft.kept.size()};
  // While there is room, slots and kept grow together, so the slot number taken from kept.size()
  // is the place the row is pushed to. With room for two and done cases of 5 s, 9 s and 7 s, the
  // third drives out the 5 s one; a case not done then drives out the 7 s one, however short it
  // was.
  if (draft.kept.size() < kTableRowsUpTo) {
    draft.slots.push_back(std::move(row));
    draft.kept.push_back(kept);
    std::push_heap(draft.kept.begin(), draft.kept.end(), kept_before);
  } else if (kept_before(kept, draft.kept.front())) {
    // pop_heap moves the worst entry to the back without removing it. Its slot is taken over by
    // the new row, so rows stay where they are and only the small entries move about in the heap.
    std::pop_heap(draft.kept.begin(), draft.kept.end(), kept_before);
    PageDraft::Kept& out = draft.kept.back();
    draft.slots[out.slot] = std::move(row);
    out = PageDraft::Kept{done, r.wall, at, out.slot};
    std::push_heap(draft.kept.begin(), draft.kept.end(), kept_before);
  }
}

// Puts the parts together in reading order, each picture or table from what the draft has
// gathered; the draft is not changed.
std::string page_html(const PageStudy& study, const PageDraft& draft) {
  const Span span = span_of(draft.cases);
  const std::size_t table = draft.kept.size();
  std::string html = "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">";
  // With a refresh of 0 the tag is left out, and the browser then shows the page without reloading
  // it.
  if (study.refresh > 0) html += "<meta http-equiv=\"refresh\" content=\"" + std::to_string(study.refresh) + "\">";
  html += "<meta name=\"viewport\" content=\"width=device-width\"><title>ksweep: " + html_text(study.case_file) +
          "</title><style>" + kStyle + kStudyStyle + colour_rules() + "</style>" + rows_shown_style(table) +
          "</head><body>\n";
  html += facts_html(study, draft, span) + outcomes_html(draft.tally);
  // Without a started case there is no time span worth drawing, so both pictures are left out
  // along with their headings.
  if (draft.started) {
    html += "<h2>Timeline</h2><div id=\"timeline\">";
    html += draft.started <= kTimelineBarsUpTo ? timeline_bars(draft.bars, span) : timeline_running(draft.cases, span);
    html += "</div>\n<h2>Wall times</h2><div id=\"walls\">" + wall_histogram(draft.cases) + "</div>\n";
  }
  // The number comes from the tally and not from the list, which holds no more than its limit.
  html += not_done_html(study, draft.not_done, draft.tally.total - count_of(draft.tally, Outcome::done));
  const std::vector<std::string>& parameters = study.columns.params;
  const std::vector<std::string>& values = study.columns.values;
  if (!parameters.empty() && !values.empty()) {
    html += "<h2>Values against parameters</h2><div id=\"values\">";
    // One plot for each pair, grouped by value, so that a value's plots against the different
    // parameters stand side by side.
    for (std::size_t v = 0; v < values.size(); ++v)
      for (const std::string& p : parameters)
        if (p[0] != '_') html += value_plot(draft, p, v, values[v]);  // a design's mark is no input
    html += "</div>\n";
  }
  if (!study.design.empty()) html += sampled_study_html(draft.sampled, draft.sampled_error);
  html += cases_html(study, draft);
  // The script comes last because it looks up the table and the buttons as soon as it runs, and
  // they must be there by then.
  html += "<script>" + std::string(kScript) + "</script>\n</body></html>\n";
  return html;
}

// For rows that are all in memory: it feeds copies of them through the same draft, so both ways
// give the same page. Each row's view must point to its case, which is read here through that
// pointer.
std::string page_html(const PageStudy& study, const std::vector<PageRow>& rows) {
  PageDraft draft = page_draft(study, rows.size(), [&rows](std::size_t i) -> const Case& { return *rows[i].view.c; });
  for (const PageRow& row : rows) add_page_row(draft, row);
  return page_html(study, draft);
}

}  // namespace sweep
