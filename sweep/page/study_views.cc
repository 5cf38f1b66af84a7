/*
 * Turns the table of a sampled study into the HTML of its views. sampled_study_html runs analyse
 * once over the table; the sensitivity bars are drawn from that result alone, the failure map from
 * the result and the table, the parallel coordinates from the table alone. Each view builds its
 * markup as one string, with its svg coordinates computed here. Large studies are thinned by
 * drawn_cases before cases are drawn, while the axes are scaled by extent_of over all cases. The
 * browser script works only from the ids, classes and data attributes written here, so markup,
 * styles and script have to change together.
 */
#include "sweep/page/study_views.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sweep/analysis/sensitivity.h"
#include "sweep/analysis/sensitivity_out.h"
#include "sweep/page/report_page.h"

namespace sweep {

// The selectors match classes written by the functions below. A bar's rect carries its measure as
// class, so ST gets its own lighter fill and the other measures share the first. The lines take
// their colour from --c, which is not set here and has to come from a rule for the outcome class;
// the script overrides it with an inline stroke when colouring by a value. data-off is the
// attribute the script sets on lines outside the picked ranges.
const char* const kStudyStyle =
    "p.warn{color:#a33}figure.sens{display:block;width:auto;margin:0 0 1em}.bar rect{fill:#1f77b4}"
    ".bar rect.ST{fill:#9ecae1}.bar line{stroke:#222;stroke-width:1.2}.zero{stroke:#999}"
    ".region{fill:#d62728;fill-opacity:.08;stroke:#d62728;stroke-dasharray:4 3}"
    "polyline.pc{fill:none;stroke:var(--c);stroke-opacity:.5}polyline.pc[data-off]{visibility:hidden}"
    "g.axis line{stroke:#555}.brush{fill:#1f77b4;fill-opacity:.18;stroke:#1f77b4}.hit{fill:transparent;cursor:ns-resize}";

namespace {

// form must hold exactly one conversion for a double. The default of one decimal is meant for svg
// coordinates; snprintf cuts longer text to the buffer instead of writing past it. A NaN would
// come out as text that is no coordinate, so the bars and lines test isfinite before they call
// this.
std::string num(double v, const char* form = "%.1f") {
  char text[48];
  std::snprintf(text, sizeof text, form, v);
  return text;
}
std::string short_num(double v) { return num(v, "%.4g"); }

// The measures a section's bars show: the indices of a saltelli design,
// mu* of a morris one, else the PRCC; and for the outcome the KS distance.
std::vector<std::string> bar_measures(const Sensitivity& s, const Section& section) {
  std::vector<std::string> measures;
  // The outcome section of a morris design has no mu* and falls through to the PRCC.
  if (s.design == "saltelli") measures = {"S1", "ST"};
  else if (s.design == "morris" && section.of != "outcome") measures = {"mu_star"};
  else measures = {"prcc"};
  // Without drivers no case failed, so there are no two groups whose distributions could be
  // compared.
  if (section.of == "outcome" && !s.drivers.empty()) measures.push_back("ks");
  return measures;
}

// A panel of bars, one per input, of one measure, each with its interval.
std::string bars_svg(const Sensitivity& s, const Section& section, const std::string& measure) {
  // Correlations from -1, the rest from 0; indices and distances to 1, mu*
  // to its greatest; wider where an estimate or interval lies beyond.
  double low = measure == "prcc" ? -1 : 0, high = measure == "mu_star" ? 0 : 1;
  // All bars of the panel share one scale, so the range is widened over every figure of the
  // measure first. For mu* it starts as 0 to 0: estimates of 2 and 3.2 with an upper end of 4 make
  // it 0 to 4. Ends that are not finite, as for a missing interval, are passed over.
  for (const Figure& f : section.figures)
    if (f.measure == measure)
      for (const double v : {f.estimate.value, f.estimate.low, f.estimate.high})
        if (std::isfinite(v)) low = std::min(low, v), high = std::max(high, v);
  // When each mu* is 0, or none is finite, the range is still 0 to 0 and px would divide by zero;
  // it becomes 0 to 1.
  if (high <= low) high = low + 1;
  constexpr double kRow = 22, kLabel = 110, kPlot = 420, kWidth = 900;
  const double height = double(s.inputs.size()) * kRow + 24;
  // Maps low..high onto x from 110 to 530. For a PRCC on -1 to 1, 0 lands at 110 + 1/2 * 420 = 320
  // and -0.5 at 215. low never rises above 0 and high never falls below it, so px(0) is the true
  // place of zero.
  const auto px = [&](double v) { return kLabel + (std::clamp(v, low, high) - low) / (high - low) * kPlot; };
  const std::string heading = measure == "mu_star" ? "mu*" : measure == "ks" ? "KS distance" : measure;
  std::string svg = "<svg viewBox=\"0 0 " + num(kWidth, "%.0f") + " " + num(height, "%.0f") +
                    "\" role=\"img\" aria-label=\"" + html_text(section.of + ": " + heading + " of each input") + "\">";
  svg += "<text class=\"axis\" x=\"" + num(kLabel) + "\" y=\"12\">" + html_text(heading) + " (" + short_num(low) +
         " to " + short_num(high) + ")</text>";
  svg += "<line class=\"zero\" x1=\"" + num(px(0)) + "\" y1=\"16\" x2=\"" + num(px(0)) + "\" y2=\"" + num(height) + "\"/>";
  for (std::size_t k = 0; k < s.inputs.size(); ++k) {
    // Null when the section has no such figure. The row is drawn all the same and says "none", so
    // that an input keeps the same row in each panel.
    const Figure* f = figure_of(section, s.inputs[k], measure);
    const double y = 20 + double(k) * kRow;
    svg += "<g class=\"bar\" data-of=\"" + html_text(section.of) + "\" data-input=\"" + html_text(s.inputs[k]) +
           "\" data-measure=\"" + measure + "\"><text x=\"" + num(kLabel - 6) + "\" y=\"" + num(y + 13) +
           "\" text-anchor=\"end\">" + html_text(s.inputs[k]) + "</text>";
    if (f && std::isfinite(f->estimate.value)) {
      // The bar runs between zero and the value, to the left for a negative one: -0.5 on -1 to 1
      // gives x0 = 215 and x1 = 320. An svg width cannot be negative, hence the min and max.
      const double v = f->estimate.value, x0 = std::min(px(0), px(v)), x1 = std::max(px(0), px(v));
      // The least width of 0.5 leaves a visible sliver for an estimate of 0.
      svg += "<rect class=\"" + measure + "\" x=\"" + num(x0) + "\" y=\"" + num(y + 3) + "\" width=\"" +
             num(std::max(x1 - x0, 0.5)) + "\" height=\"" + num(kRow - 8) + "\"/>";
      std::string label = num(v, "%.3f");
      if (std::isfinite(f->estimate.low)) {
        svg += "<line x1=\"" + num(px(f->estimate.low)) + "\" y1=\"" + num(y + kRow / 2) + "\" x2=\"" +
               num(px(f->estimate.high)) + "\" y2=\"" + num(y + kRow / 2) + "\"/>";
        label += " [" + num(f->estimate.low, "%.3f") + ", " + num(f->estimate.high, "%.3f") + "]";
      }
      if (f->doubtful) label += " !";
      svg += "<text class=\"value\" x=\"" + num(kLabel + kPlot + 10) + "\" y=\"" + num(y + 13) + "\">" + label +
             " (" + std::to_string(f->used) + " of " + std::to_string(f->given) + " " + f->unit + ")</text>";
    } else {
      svg += "<text class=\"value\" x=\"" + num(kLabel + kPlot + 10) + "\" y=\"" + num(y + 13) + "\">none</text>";
    }
    svg += "</g>";
  }
  return svg + "</svg>";
}

std::string sensitivity_html(const Sensitivity& s) {
  std::string html = "<h2>Sensitivity</h2><p id=\"sens-cases\">" + std::to_string(s.cases) + " cases of a " +
                     html_text(s.design) + " design: " + html_text(cases_said(s)) + ".";
  // This sentence also explains the "!" that bars_svg appends to the label of a doubtful figure.
  if (s.failed || s.waiting)
    html += " The figures are of the cases the failures leave; a figure marked ! used too few of them to trust.";
  html += "</p><div id=\"sensitivity\">";
  // One figure per section: a panel for each of its measures, then its warnings. The section's
  // name makes the figure's id, so names have to differ for the ids to be unique.
  for (const Section& section : s.sections) {
    html += "<figure class=\"sens\" id=\"sens-" + html_text(section.of) + "\"><figcaption>" +
            html_text(section.of == "outcome" ? "outcome (done or not)" : section.of) + "</figcaption>";
    for (const std::string& m : bar_measures(s, section)) html += bars_svg(s, section, m);
    for (const std::string& w : section.warnings) html += "<p class=\"warn\">" + html_text(w) + "</p>";
    html += "</figure>";
  }
  return html + "</div>\n";
}

// The cases drawn of a study: every one, or an even spread of
// kPointsUpTo of them.
std::vector<std::size_t> drawn_cases(std::size_t count) {
  std::vector<std::size_t> drawn;
  // Rounded up, so that no more than kPointsUpTo are drawn, though often fewer. Were the limit
  // 1000, 2500 cases would give a stride of 3499 / 1000 = 3 and 834 cases drawn. Rounding down
  // would give 2 and 1250.
  const std::size_t stride = count <= kPointsUpTo ? 1 : (count + kPointsUpTo - 1) / kPointsUpTo;
  for (std::size_t i = 0; i < count; i += stride) drawn.push_back(i);
  return drawn;
}

// The range of an axis; the default 0 to 1 stands for a column without a finite value.
struct Extent {
  double low = 0, high = 1;
};
// The least and greatest finite value. NaN in low means that none was seen yet, which keeps the
// starting values out of the minimum and maximum.
Extent extent_of(const std::vector<double>& values) {
  Extent e{kNone, kNone};
  for (const double v : values)
    if (std::isfinite(v)) e.low = std::isnan(e.low) ? v : std::min(e.low, v), e.high = std::isnan(e.high) ? v : std::max(e.high, v);
  if (std::isnan(e.low)) return Extent{};
  // A column that is 5 in each case gets 5 to 6, so that callers, which divide by high - low,
  // place it at 0 rather than compute 0 / 0.
  if (e.high <= e.low) e.high = e.low + 1;
  return e;
}

std::string failure_map_html(const StudyTable& t, const Sensitivity& s) {
  std::string html = "<h2>Failure map</h2>";
  if (s.drivers.empty()) return html + "<p class=\"note\" id=\"failure-map\">No case failed.</p>\n";
  if (s.inputs.size() < 2) return html + "<p class=\"note\" id=\"failure-map\">One input only.</p>\n";
  // The drivers are indices, strongest first, used on both s.inputs and t.x, so the two must list
  // the inputs in the same order. Two entries are read: a list that is not empty has to hold at
  // least two once there are two inputs.
  const std::size_t p = s.drivers[0], q = s.drivers[1];
  // Relies on the outcome being the last section.
  const Section& outcome = s.sections.back();
  const Figure *kp = figure_of(outcome, s.inputs[p], "ks"), *kq = figure_of(outcome, s.inputs[q], "ks");
  // Here the estimate is no confidence interval: low and high are the ends of a band in the
  // input's own units, and value is the share of the failures that lie in it.
  const Figure* rp = figure_of(outcome, s.inputs[p], "failure_share");
  const Extent ex = extent_of(t.x[p]), ey = extent_of(t.x[q]);
  constexpr double kW = 520, kH = 400, kL = 60, kB = 40, kT = 10, kR = 20;
  const auto px = [&](double v) { return kL + (v - ex.low) / (ex.high - ex.low) * (kW - kL - kR); };
  // svg's y grows downwards, so the axis is turned over: the least value lies at 400 - 40 = 360,
  // the greatest at 10, the middle at 185.
  const auto py = [&](double v) { return kH - kB - (v - ey.low) / (ey.high - ey.low) * (kH - kB - kT); };
  std::string svg = "<svg id=\"failure-map\" viewBox=\"0 0 " + num(kW, "%.0f") + " " + num(kH, "%.0f") +
                    "\" style=\"max-width:560px\" role=\"img\" aria-label=\"" +
                    html_text("the cases over " + s.inputs[p] + " and " + s.inputs[q] + ", by outcome") + "\">";
  // The band of the input that drives failure most: another input's range
  // of failures is as likely noise.
  if (rp)
    svg += "<rect class=\"region\" x=\"" + num(px(rp->estimate.low)) + "\" y=\"" + num(kT) + "\" width=\"" +
           num(std::max(px(rp->estimate.high) - px(rp->estimate.low), 1.0)) + "\" height=\"" + num(kH - kB - kT) +
           "\"><title>where failures gather</title></rect>";
  std::size_t shown = 0;
  for (const std::size_t i : drawn_cases(t.state.size())) {
    // A waiting case has no outcome to colour by, and a case without a finite value of both inputs
    // has no place in the plane. Neither counts as shown.
    if (!std::isfinite(t.x[p][i]) || !std::isfinite(t.x[q][i]) || case_count(t.state[i]) == CaseCount::waiting) continue;
    ++shown;
    svg += "<circle class=\"case " + outcome_class(t.state[i]) + "\" cx=\"" + num(px(t.x[p][i])) + "\" cy=\"" +
           num(py(t.x[q][i])) + "\" r=\"2.6\"/>";
  }
  svg += "<text class=\"axis\" x=\"" + num(kL) + "\" y=\"" + num(kH - 22) + "\">" + short_num(ex.low) +
         "</text><text class=\"axis\" x=\"" + num(kW - kR) + "\" y=\"" + num(kH - 22) + "\" text-anchor=\"end\">" +
         short_num(ex.high) + "</text><text class=\"axis\" x=\"" + num((kL + kW - kR) / 2) + "\" y=\"" + num(kH - 6) +
         "\" text-anchor=\"middle\">" + html_text(s.inputs[p]) + "</text><text class=\"axis\" x=\"" + num(kL - 6) +
         "\" y=\"" + num(py(ey.low)) + "\" text-anchor=\"end\">" + short_num(ey.low) + "</text><text class=\"axis\" x=\"" +
         num(kL - 6) + "\" y=\"" + num(py(ey.high) + 10) + "\" text-anchor=\"end\">" + short_num(ey.high) +
         "</text><text class=\"axis\" x=\"12\" y=\"" + num(kH / 2) + "\" transform=\"rotate(-90 12 " + num(kH / 2) +
         ")\" text-anchor=\"middle\">" + html_text(s.inputs[q]) + "</text></svg>";
  std::string caption = "The " + std::to_string(shown) + " cases that ran";
  // Fewer are shown than ran when drawn_cases thinned them or an input was not finite; the total
  // then tells the reader so.
  if (shown < s.done + s.failed) caption += " (of " + std::to_string(s.done + s.failed) + ")";
  caption += " over " + s.inputs[p] + " and " + s.inputs[q] +
             ", the inputs whose values differ most between the cases done and those that failed (KS distance " +
             num(kp ? kp->estimate.value : 0, "%.2f") + " and " + num(kq ? kq->estimate.value : 0, "%.2f") + ").";
  if (rp)
    caption += " Failures gather where " + s.inputs[p] + " is " + short_num(rp->estimate.low) + " to " +
               short_num(rp->estimate.high) + ": " + num(100 * rp->estimate.value, "%.0f") + "% of them, " +
               num(100 * figure_of(outcome, s.inputs[p], "done_share")->estimate.value, "%.0f") +
               "% of the cases done.";
  // The caption is put together as plain text and escaped once here, so the input names go into it
  // unescaped above.
  return html + svg + "<p id=\"failure-caption\">" + html_text(caption) + "</p>\n";
}

// The axes are the inputs, then the values; each case a line across them
// at its place between the axis's least and greatest, with its places (0
// to 1, "-" for none) in data-n for the script.
std::string parallel_html(const StudyTable& t) {
  // names, columns and, below, extents share one index: inputs first, then values. The axes and
  // the places in data-n are written in the same order, and the script relies on it to pair them.
  // columns points into t and copies nothing.
  std::vector<std::string> names = t.inputs;
  std::vector<const std::vector<double>*> columns;
  for (const auto& x : t.x) columns.push_back(&x);
  for (std::size_t v = 0; v < t.values.size(); ++v) names.push_back(t.values[v]), columns.push_back(&t.y[v]);
  // One axis has nothing to join, and gap would divide by zero. The script finds no element "pc"
  // then and returns at once.
  if (names.size() < 2) return "";
  constexpr double kW = 900, kTop = 24, kHeight = 260, kSide = 50;
  // Five axes are 800 / 4 = 200 apart, at x = 50, 250, 450, 650 and 850.
  const double gap = (kW - 2 * kSide) / double(names.size() - 1);
  std::vector<Extent> extents;
  for (const auto* c : columns) extents.push_back(extent_of(*c));
  std::string html = "<h2>Parallel coordinates</h2><p>Colour by <select id=\"pc-colour\"><option>outcome</option>";
  for (const std::string& v : t.values) html += "<option>" + html_text(v) + "</option>";
  const std::vector<std::size_t> drawn = drawn_cases(t.state.size());
  // The script rewrites the text of pc-picked with each change of the picks; the "drawn of" note
  // stands outside the span and stays.
  html += "</select>; drag along an axis to pick a range of it. <span id=\"pc-picked\">all " +
          std::to_string(drawn.size()) + " cases</span>" +
          (drawn.size() < t.state.size() ? " (drawn of " + std::to_string(t.state.size()) + ")" : "") + "</p>";
  // data-top and data-height give the script the axis geometry, which it needs to turn a pointer
  // position into a place and a pick into a brush.
  std::string svg = "<svg id=\"pc\" viewBox=\"0 0 " + num(kW, "%.0f") + " " + num(kTop + kHeight + 40, "%.0f") +
                    "\" data-top=\"" + num(kTop) + "\" data-height=\"" + num(kHeight) +
                    "\" role=\"img\" aria-label=\"each case across its inputs and values\">";
  for (const std::size_t i : drawn) {
    std::string points, places;
    for (std::size_t a = 0; a < columns.size(); ++a) {
      const double v = (*columns[a])[i];
      // 0 at the axis's least value and 1 at its greatest. A place of 0.25 is drawn at y = 24 +
      // 0.75 * 260 = 219. A value that is not finite goes to y = 298, 14 below the foot of the
      // axis, so the line stays whole and the gap in the data can be seen.
      const double place = std::isfinite(v) ? (v - extents[a].low) / (extents[a].high - extents[a].low) : kNone;
      const double y = std::isfinite(place) ? kTop + (1 - place) * kHeight : kTop + kHeight + 14;
      points += (a ? " " : "") + num(kSide + double(a) * gap) + "," + num(y);
      places += (a ? " " : "") + (std::isfinite(place) ? num(place, "%.4f") : std::string("-"));
    }
    svg += "<polyline class=\"pc " + outcome_class(t.state[i]) + "\" points=\"" + points + "\" data-n=\"" + places +
           "\"/>";
  }
  for (std::size_t a = 0; a < names.size(); ++a) {
    const std::string x = num(kSide + double(a) * gap);
    // 17 significant digits carry a double through text unchanged; the script converts between
    // places and values with these two ends. The hit rect comes last in the group, and so on top,
    // to receive the pointer; the brush below it has no height until the script gives it one.
    svg += "<g class=\"axis\" data-name=\"" + html_text(names[a]) + "\" data-low=\"" + num(extents[a].low, "%.17g") +
           "\" data-high=\"" + num(extents[a].high, "%.17g") + "\"><line x1=\"" + x + "\" y1=\"" + num(kTop) +
           "\" x2=\"" + x + "\" y2=\"" + num(kTop + kHeight) + "\"/><text x=\"" + x + "\" y=\"14\" text-anchor=\"middle\">" +
           html_text(names[a]) + "</text><text class=\"axis\" x=\"" + x + "\" y=\"" + num(kTop + kHeight + 30) +
           "\" text-anchor=\"middle\">" + short_num(extents[a].low) + " to " + short_num(extents[a].high) +
           "</text><rect class=\"brush\" x=\"" + num(kSide + double(a) * gap - 7) + "\" width=\"14\" y=\"0\" height=\"0\"/>"
           "<rect class=\"hit\" x=\"" + num(kSide + double(a) * gap - 12) + "\" width=\"24\" y=\"" + num(kTop) +
           "\" height=\"" + num(kHeight) + "\"/></g>";
  }
  return html + svg + "</svg>\n";
}

// Picks and colours the lines of the parallel coordinates: a drag along an
// axis picks the range it covers (a click drops it), and the address keeps
// the picks and the colour (#pick=NAME:LOW:HIGH;...&colour=NAME) so that a
// reload, or a link, shows the same.
const char* const kParallelScript =
    "(function(){var svg=document.getElementById('pc');if(!svg)return;"
    "var lines=[].slice.call(svg.querySelectorAll('polyline.pc')),axes=[].slice.call(svg.querySelectorAll('g.axis'));"
    "var top=+svg.dataset.top,h=+svg.dataset.height,picks={},colour='outcome',sel=document.getElementById('pc-colour');"
    "var ns=lines.map(function(l){return l.dataset.n.split(' ').map(function(v){return v==='-'?NaN:+v})});"
    "function at(name){for(var a=0;a<axes.length;a++)if(axes[a].dataset.name===name)return a;return -1}"
    "function apply(){var n=0;lines.forEach(function(l,i){var on=true;"
    "for(var a in picks){var v=ns[i][a];if(!(v>=picks[a][0]&&v<=picks[a][1]))on=false}"
    "if(on){l.removeAttribute('data-off');n++}else l.setAttribute('data-off','')});"
    "axes.forEach(function(g,a){var b=g.querySelector('rect.brush'),p=picks[a];"
    "b.setAttribute('y',p?top+(1-p[1])*h:0);b.setAttribute('height',p?(p[1]-p[0])*h:0)});"
    "document.getElementById('pc-picked').textContent=Object.keys(picks).length?n+' of '+lines.length+' cases picked':"
    "'all '+lines.length+' cases';"
    "var c=at(colour);lines.forEach(function(l,i){if(c<0){l.style.removeProperty('stroke');return}var v=ns[i][c];"
    "l.style.stroke=isNaN(v)?'#bbbbbb':'hsl('+Math.round(240*(1-v))+',70%,45%)'})}"
    "function keep(){var p=[];for(var a in picks){var g=axes[a],lo=+g.dataset.low,hi=+g.dataset.high;"
    "p.push(g.dataset.name+':'+(lo+picks[a][0]*(hi-lo)).toPrecision(6)+':'+(lo+picks[a][1]*(hi-lo)).toPrecision(6))}"
    "var hash=(p.length?'pick='+p.join(';'):'')+(colour!=='outcome'?(p.length?'&':'')+'colour='+encodeURIComponent(colour):'');"
    "history.replaceState(null,'',hash?'#'+hash:location.pathname+location.search)}"
    "function place(e){var m=svg.getScreenCTM().inverse(),pt=svg.createSVGPoint();pt.x=e.clientX;pt.y=e.clientY;"
    "return Math.min(1,Math.max(0,1-(pt.matrixTransform(m).y-top)/h))}"
    "axes.forEach(function(g,a){var hit=g.querySelector('rect.hit'),from=null;"
    "hit.addEventListener('pointerdown',function(e){from=place(e);hit.setPointerCapture(e.pointerId);e.preventDefault()});"
    "hit.addEventListener('pointermove',function(e){if(from===null)return;var to=place(e);"
    "picks[a]=[Math.min(from,to),Math.max(from,to)];apply()});"
    "hit.addEventListener('pointerup',function(e){if(from===null)return;var to=place(e);"
    "if(Math.abs(to-from)<0.01)delete picks[a];else picks[a]=[Math.min(from,to),Math.max(from,to)];from=null;apply();keep()})});"
    "sel.addEventListener('change',function(){colour=sel.value;apply();keep()});"
    "location.hash.replace(/^#/,'').split('&').forEach(function(part){var kv=part.split('=');"
    "if(kv[0]==='colour'){colour=decodeURIComponent(kv[1]||'');sel.value=colour}"
    "if(kv[0]==='pick')decodeURIComponent(kv[1]||'').split(';').forEach(function(p){var f=p.split(':'),a=at(f[0]);"
    "if(a<0||f.length!==3)return;var g=axes[a],lo=+g.dataset.low,hi=+g.dataset.high;"
    "picks[a]=[(+f[1]-lo)/(hi-lo),(+f[2]-lo)/(hi-lo)]})});"
    "if(at(colour)<0)colour='outcome';apply()})();";

}  // namespace

std::string sampled_study_html(const StudyTable& table, const std::string& error) {
  // A design line that cannot be read leaves nothing to analyse, so the message takes the place of
  // all the views.
  if (!error.empty()) return "<h2>Sensitivity</h2><p class=\"warn\">" + html_text(error) + "</p>\n";
  std::vector<std::size_t> values(table.values.size());
  // Chooses every value column for the analysis, by its index.
  for (std::size_t v = 0; v < values.size(); ++v) values[v] = v;
  const Sensitivity s = analyse(table, values);
  // The script runs as soon as the browser reaches it and looks up the svg and the colour list at
  // once, so it has to follow the parallel coordinates.
  return sensitivity_html(s) + failure_map_html(table, s) + parallel_html(table) + "<script>" + kParallelScript +
         "</script>\n";
}

}  // namespace sweep
