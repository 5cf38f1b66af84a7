/*
 * Turns a study's cases into numbers and works out how strongly each input bears on each value and
 * on the outcome. study_table comes first: it fixes the inputs and sets every case to not run.
 * add_case_view then fills in states and values, and analyse reads the finished table without
 * changing it. Analysis refers to that table, and its methods append figures to a Section. A
 * callback decides which cases take part and what number each gives, so values and the outcome
 * share the correlation and Sobol code.
 */
#include "sweep/analysis/sensitivity.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

#include "sweep/analysis/correlation.h"
#include "sweep/analysis/failure_filter.h"
#include "sweep/analysis/morris.h"
#include "sweep/analysis/sobol_indices.h"
#include "sweep/case_parameters.h"

namespace sweep {

// A state matched by neither check, such as that of not_run, falls through to waiting. A new way
// of failing has to join the loop, or its cases count as not run yet.
CaseCount case_count(int state) {
  if (state == shown_state(Outcome::done)) return CaseCount::done;
  for (const Outcome o : {Outcome::failed, Outcome::no_status, Outcome::no_result, Outcome::refused, Outcome::busy,
                          Outcome::not_started, Outcome::fatal, Outcome::timed_out})
    if (state == shown_state(o)) return CaseCount::failed;
  return CaseCount::waiting;
}

// Walks the cases three times through case_at: for the input names, for which inputs are numeric,
// and for the numbers. case_at must therefore give the same case for the same index each time. The
// table is cleared before the design line is read, so a false return does not leave the old
// contents.
bool study_table(const std::string& design, const std::vector<std::string>& values, std::size_t count,
                 const CaseAt& case_at, StudyTable& table, std::string* err) {
  table = StudyTable{};
  if (!design.empty() && !parse_design(design, table.design, err)) return false;
  for (const Range& r : table.design.ranges) table.inputs.push_back(r.name);
  // Inputs of design ranges already stand first, in the design's order. Other parameters follow in
  // the order they first appear, each once.
  for (std::size_t i = 0; i < count; ++i)
    for (const Parameter& p : parameters_of(case_at(i).params))
      if (p.name[0] != '_' && std::find(table.inputs.begin(), table.inputs.end(), p.name) == table.inputs.end())
        table.inputs.push_back(p.name);
  for (const std::string& name : table.inputs) {
    int at = -1;
    for (std::size_t r = 0; r < table.design.ranges.size(); ++r)
      if (table.design.ranges[r].name == name) at = int(r);
    table.range_of.push_back(at);
  }
  table.values = values;
  // Everything starts as kNone, so a parameter or an answer that never arrives stays a gap and is
  // not taken for 0.
  table.x.assign(table.inputs.size(), std::vector<double>(count, kNone));
  table.y.assign(values.size(), std::vector<double>(count, kNone));
  table.state.assign(count, shown_state(Outcome::not_run));
  table.marks.resize(count);
  // A parameter of no design range that is not a number everywhere is
  // ordered by its distinct values as they first appear.
  std::vector<std::vector<std::string>> categories(table.inputs.size());
  std::vector<bool> numeric(table.inputs.size(), true);
  // This pass has to end before any number is stored, as one text in the last case turns the whole
  // input into categories. Values 1, 2, x become 0, 1, 2, not 1, 2 and a gap. A missing parameter
  // does not count against being numeric.
  for (std::size_t i = 0; i < count; ++i) {
    const Parameters params = parameters_of(case_at(i).params);
    for (std::size_t k = 0; k < table.inputs.size(); ++k) {
      const std::string* p = parameter_value(params, table.inputs[k]);
      double x;
      if (table.range_of[k] < 0 && p && !input_number(nullptr, *p, x)) numeric[k] = false;
    }
  }
  for (std::size_t i = 0; i < count; ++i) {
    const Parameters params = parameters_of(case_at(i).params);
    for (std::size_t k = 0; k < table.inputs.size(); ++k) {
      const std::string* p = parameter_value(params, table.inputs[k]);
      if (!p) continue;
      double x;
      // An input with a range is read through that range and never falls back to categories: a
      // text the range does not accept leaves the gap.
      if (table.range_of[k] >= 0 || numeric[k]) {
        if (input_number(table.range_of[k] >= 0 ? &table.design.ranges[std::size_t(table.range_of[k])] : nullptr,
                         *p, x))
          table.x[k][i] = x;
      } else {
        // The number is the place in seen, taken before the push, so a new text gets the next free
        // one: crude, light, crude, heavy give 0, 1, 0, 2.
        std::vector<std::string>& seen = categories[k];
        const auto at = std::find(seen.begin(), seen.end(), *p);
        table.x[k][i] = double(at - seen.begin());
        if (at == seen.end()) seen.push_back(*p);
      }
    }
    if (const std::string* mark = parameter_value(params, "_design"))
      parse_mark(table.design.name, *mark, table.marks[i]);
  }
  return true;
}

// Needs the arrays study_table has sized. When the view and the table differ in their number of
// values, only the common leading ones are read.
void add_case_view(StudyTable& table, std::size_t i, const CaseView& view) {
  table.state[i] = shown_state(view);
  // A run that failed may have left a report, but what it holds is no answer.
  if (case_count(table.state[i]) != CaseCount::done) return;
  for (std::size_t j = 0; j < table.values.size() && j < view.values.size(); ++j)
    input_number(nullptr, view.values[j], table.y[j][i]);
}

namespace {

struct Analysis {
  // Held by reference, so the table must outlive this object.
  const StudyTable& t;
  std::vector<std::size_t> sample;  // the cases the correlations and the filtering take

  // One missing input takes the case out for all inputs, which keeps the columns of the
  // correlations equally long.
  bool has_inputs(std::size_t i) const {
    for (const std::vector<double>& x : t.x)
      if (std::isnan(x[i])) return false;
    return true;
  }
  CaseCount count(std::size_t i) const { return case_count(t.state[i]); }

  void add(Section& s, const std::string& input, const char* measure, const Estimate& e, std::size_t used,
           std::size_t given, const char* unit = "cases") const {
    // With a trusted share of 0.8, 800 of 1024 is doubtful, being below 819.2, while 820 is not.
    // Nothing used of nothing given is not doubtful, as 0 < 0 is false.
    Figure f{s.of, input, measure, e, used, given, unit, double(used) < kTrustedShare * double(given)};
    s.figures.push_back(std::move(f));
  }

  // Spearman and PRCC of each input with y over the cases of the sample
  // that take part.
  void correlations(Section& s, const std::function<bool(std::size_t, double&)>& output) const {
    std::vector<std::vector<double>> x(t.inputs.size());
    std::vector<double> y;
    for (const std::size_t i : sample) {
      double v;
      // x and y grow together or not at all, so one position is the same case in every column.
      if (!has_inputs(i) || !output(i, v)) continue;
      for (std::size_t k = 0; k < t.inputs.size(); ++k) x[k].push_back(t.x[k][i]);
      y.push_back(v);
    }
    // Ranked once for both.
    for (std::vector<double>& column : x) column = ranks(column);
    y = ranks(y);
    const std::vector<Estimate> prcc = partial_correlations(x, y);
    for (std::size_t k = 0; k < t.inputs.size(); ++k) {
      // Spearman's coefficient is Pearson's on ranks, so the columns must be ranked by now. Cases
      // dropped above show as the gap between used and given.
      add(s, t.inputs[k], "spearman", fisher_interval(pearson(x[k], y), y.size(), 0), y.size(), sample.size());
      add(s, t.inputs[k], "prcc", prcc[k], y.size(), sample.size());
    }
  }

  void morris(Section& s, const std::vector<double>& y) const {
    std::vector<MorrisPoint> points;
    for (std::size_t i = 0; i < t.state.size(); ++i) {
      if (t.marks[i].kind != Mark::point || !has_inputs(i)) continue;
      MorrisPoint p;
      p.trajectory = t.marks[i].group;
      p.point = t.marks[i].index;
      // Positions within the range make effects of inputs on different scales comparable. An input
      // of no range goes in as it stands.
      for (std::size_t k = 0; k < t.inputs.size(); ++k)
        p.unit.push_back(t.range_of[k] >= 0 ? unit_position(t.design.ranges[std::size_t(t.range_of[k])], t.x[k][i])
                                            : t.x[k][i]);
      // A case not done keeps its point but without an output, so the point itself is still handed
      // to morris_effects.
      p.y = count(i) == CaseCount::done ? y[i] : kNone;
      points.push_back(std::move(p));
    }
    const MorrisEffects m = morris_effects(points, t.inputs.size());
    for (std::size_t k = 0; k < t.inputs.size(); ++k) {
      add(s, t.inputs[k], "mu_star", Estimate{m.mu_star[k]}, m.effects[k], m.steps[k], "effects");
      add(s, t.inputs[k], "mu", Estimate{m.mu[k]}, m.effects[k], m.steps[k], "effects");
      add(s, t.inputs[k], "sigma", Estimate{m.sigma[k]}, m.effects[k], m.steps[k], "effects");
    }
  }

  // The Sobol indices over the blocks whose every case gives an output.
  void saltelli(Section& s, const std::function<bool(std::size_t, double&)>& output) const {
    const std::size_t k = t.inputs.size();
    struct Block {
      SaltelliBlock values;
      std::size_t have = 0;
      bool whole = true;
    };
    // Keyed by the mark's group, so the cases of a block need not be neighbours in the case file.
    std::map<long long, Block> blocks;
    for (std::size_t i = 0; i < t.state.size(); ++i) {
      const Mark& m = t.marks[i];
      if (m.kind != Mark::a && m.kind != Mark::b && m.kind != Mark::ab) continue;
      // The lookup creates the block even when none of its cases has an output, so blocks.size()
      // counts it among those given.
      Block& b = blocks[m.group];
      if (b.values.ab.empty()) b.values.ab.assign(k, kNone);
      double v;
      // An index beyond the inputs would write past the end of ab, so it spoils the block instead.
      if (!output(i, v) || (m.kind == Mark::ab && std::size_t(m.index) > k)) {
        b.whole = false;
        continue;
      }
      ++b.have;
      (m.kind == Mark::a ? b.values.a : m.kind == Mark::b ? b.values.b : b.values.ab[std::size_t(m.index) - 1]) = v;
    }
    std::vector<SaltelliBlock> whole;
    // A whole block has A, B and one AB per input: 5 cases for 3 inputs. The count also catches a
    // block whose cases are not all in the table, which the whole flag alone would pass.
    for (auto& [group, b] : blocks)
      if (b.whole && b.have == k + 2) whole.push_back(std::move(b.values));
    const SobolIndices indices = sobol_indices(whole, k);
    for (std::size_t i = 0; i < k; ++i) {
      add(s, t.inputs[i], "S1", indices.first[i], whole.size(), blocks.size(), "blocks");
      add(s, t.inputs[i], "ST", indices.total[i], whole.size(), blocks.size(), "blocks");
    }
  }

  // One warning for the measures that used as few of as many: "f: S1, ST
  // used 800 of 1024 blocks; ...".
  void warn_doubtful(Section& s) const {
    // Keyed by the text of the count, so S1 and ST of several inputs with the same count share one
    // warning.
    std::vector<std::pair<std::string, std::string>> said;  // the count, the measures
    for (const Figure& f : s.figures) {
      if (!f.doubtful) continue;
      const std::string count = std::to_string(f.used) + " of " + std::to_string(f.given) + " " + f.unit;
      auto at = std::find_if(said.begin(), said.end(), [&](const auto& w) { return w.first == count; });
      if (at == said.end()) at = said.insert(said.end(), {count, ""});
      if (at->second.find(f.measure) == std::string::npos)
        at->second += (at->second.empty() ? "" : ", ") + f.measure;
    }
    for (const auto& [count, measures] : said)
      s.warnings.push_back(s.of + ": " + measures + " used " + count +
                           "; the cases not done can bias them: do not trust them");
  }
};

}  // namespace

Sensitivity analyse(const StudyTable& t, const std::vector<std::size_t>& values) {
  Sensitivity out;
  out.design = t.design.name;
  out.cases = t.state.size();
  out.inputs = t.inputs;
  Analysis a{t, {}};
  for (std::size_t i = 0; i < t.state.size(); ++i) {
    ++out.by_state[t.state[i]];
    const CaseCount c = a.count(i);
    ++(c == CaseCount::done ? out.done : c == CaseCount::failed ? out.failed : out.waiting);
    const Mark::Kind kind = t.marks[i].kind;
    // An AB point repeats a base point in all but one input, so taking it too would count the same
    // coordinates several times over.
    if (t.design.name != "saltelli" || kind == Mark::a || kind == Mark::b) a.sample.push_back(i);
  }
  for (const std::size_t v : values) {
    Section s;
    s.of = t.values[v];
    const auto output = [&](std::size_t i, double& y) {
      y = t.y[v][i];
      return a.count(i) == CaseCount::done && !std::isnan(y);
    };
    a.correlations(s, output);
    if (t.design.name == "morris") a.morris(s, t.y[v]);
    if (t.design.name == "saltelli") a.saltelli(s, output);
    a.warn_doubtful(s);
    out.sections.push_back(std::move(s));
  }

  Section s;
  s.of = "outcome";
  const auto ended = [&](std::size_t i, double& y) {
    y = a.count(i) == CaseCount::done ? 1 : 0;
    return a.count(i) != CaseCount::waiting;
  };
  a.correlations(s, ended);
  if (t.design.name == "saltelli") a.saltelli(s, ended);
  // An input passed over below keeps the distance 0 and so sorts behind those that separate the
  // failures.
  std::vector<double> ks(t.inputs.size(), 0);
  std::size_t ran = 0, failures = 0;
  for (const std::size_t i : a.sample) {
    ran += a.count(i) != CaseCount::waiting;
    failures += a.count(i) == CaseCount::failed;
  }
  bool filtered = false;
  for (std::size_t k = 0; k < t.inputs.size(); ++k) {
    std::vector<double> done, failed;
    for (const std::size_t i : a.sample) {
      // Only this input has to be there, unlike in the correlations: a case lacking another input
      // still counts.
      if (std::isnan(t.x[k][i])) continue;
      const CaseCount c = a.count(i);
      if (c != CaseCount::waiting) (c == CaseCount::done ? done : failed).push_back(t.x[k][i]);
    }
    FailureRegion region;
    // Both kinds are needed for how far apart they lie.
    if (done.empty() || !failure_region(done, failed, region)) continue;
    filtered = true;
    ks[k] = ks_distance(done, failed);
    a.add(s, t.inputs[k], "ks", Estimate{ks[k]}, done.size() + failed.size(), a.sample.size());
    // Here low and high are the bounds of the region, not a confidence interval. used equals given
    // in both shares, so neither is ever marked doubtful; the ks figure carries the count against
    // the sample.
    a.add(s, t.inputs[k], "failure_share", Estimate{region.failed_share, region.low, region.high}, failed.size(),
          failed.size());
    a.add(s, t.inputs[k], "done_share", Estimate{region.done_share, region.low, region.high}, done.size(), done.size());
  }
  if (filtered) {
    out.drivers.resize(t.inputs.size());
    std::iota(out.drivers.begin(), out.drivers.end(), std::size_t(0));
    // Stable, so equal distances keep the order of the inputs: 0.1, 0.9, 0.1 gives 1, 0, 2.
    std::stable_sort(out.drivers.begin(), out.drivers.end(), [&](std::size_t p, std::size_t q) { return ks[p] > ks[q]; });
  }
  // ran is tested first, because with nothing run yet 0 == 0 would raise the warning.
  if (ran && failures == ran) s.warnings.push_back("outcome: no case that ran is done");
  a.warn_doubtful(s);
  out.sections.push_back(std::move(s));
  return out;
}

// The pointer leads into section.figures and holds only until that vector changes or goes away.
const Figure* figure_of(const Section& section, const std::string& input, const std::string& measure) {
  for (const Figure& f : section.figures)
    if (f.input == input && f.measure == measure) return &f;
  return nullptr;
}

}  // namespace sweep
