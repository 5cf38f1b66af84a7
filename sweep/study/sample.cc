#include "sweep/study/sample.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "sweep/file_text.h"
#include "sweep/options.h"
#include "sweep/study/sample_designs.h"
#include "sweep/study/sample_ranges.h"
#include "sweep/study/seeded_draws.h"

namespace sweep {

namespace {

struct DesignRule {
  const char* name;
  bool (*make)(const DesignSize&, Design&, std::string*);
  bool draws;          // takes a /seed
  const char* counts;  // what /n counts; none when it takes no /n
  bool levels;         // takes /levels
};

constexpr DesignRule kDesigns[] = {
    {"random", random_design, true, "points", false},      {"lhs", lhs_design, true, "points", false},
    {"sobol", sobol_design, false, "points", false},       {"oat", oat_design, false, nullptr, true},
    {"morris", morris_design, true, "trajectories", true}, {"saltelli", saltelli_design, false, "blocks", false},
};

const DesignRule* design_rule(const std::string& name) {
  for (const DesignRule& rule : kDesigns)
    if (name == rule.name) return &rule;
  return nullptr;
}

std::string design_names() {
  std::string names;
  for (const DesignRule& rule : kDesigns) names += (names.empty() ? "" : ", ") + std::string(rule.name);
  return names;
}

// The words of the design line of the case file at path ("design", its
// name, n=, seed=, ...), or none when it has none or cannot be read. The
// line stands before the first case: the file is kept only so far.
std::vector<std::string> earlier_design(const std::string& path) {
  std::string head;
  bool whole = false;  // head holds the lines before the first case
  std::vector<std::string> words;
  if (path.empty() || !platform::file_status_ok(path) || !platform::read_file_pieces(path, [&](std::string_view piece) {
        if (whole) return;
        const std::size_t from = head.size() < 8 ? 0 : head.size() - 8;
        head += piece;
        whole = head.find("\nparam ", from) != std::string::npos || head.find("\nkorva ", from) != std::string::npos;
      }))
    return words;
  for_each_line(head, [&](std::string_view line) {
    if (!line.starts_with("# design ")) return true;
    line.remove_prefix(2);
    for (std::size_t at = 0; at < line.size();) {
      const std::size_t blank = std::min(line.find(' ', at), line.size());
      words.emplace_back(line.substr(at, blank - at));
      at = blank + 1;
    }
    return false;
  });
  return words;
}

// The value of NAME= among words; empty when none.
std::string word_value(const std::vector<std::string>& words, const std::string& name) {
  for (const std::string& word : words)
    if (word.starts_with(name + "=")) return word.substr(name.size() + 1);
  return "";
}

// A seed for a design given none: the one the earlier case file's design
// line shows when it is of the same design (the study made again keeps its
// cases), else one from the clock, which the design line shows.
std::uint64_t seed_of(const SampleArgs& args, const std::vector<std::string>& earlier) {
  if (args.has_seed) return args.seed;
  long long shown = 0;
  if (earlier.size() > 1 && earlier[1] == args.design &&
      whole_number_in(word_value(earlier, "seed"), 0, 999999999999999999, shown))
    return std::uint64_t(shown);
  const double now = platform::clock_seconds();
  return mix64(std::uint64_t(std::time(nullptr)) ^ std::uint64_t((now - (long long)now) * 1e9)) % 1000000;
}

bool read_ranges(const std::vector<std::string>& words, std::vector<SampleRange>& ranges) {
  bool ok = true;
  std::map<std::string, std::string> seen;
  for (const std::string& word : words) {
    SampleRange range;
    std::string err;
    if (!parse_range_word(word, range, &err)) {
      std::fprintf(stderr, "Error: %s\n", err.c_str());
      ok = false;
      continue;
    }
    const auto [at, added] = seen.emplace(range.name, word);
    if (!added) {
      std::fprintf(stderr, "Error: parameter %s is given twice: in %s and in %s\n", range.name.c_str(),
                   at->second.c_str(), word.c_str());
      ok = false;
    }
    ranges.push_back(std::move(range));
  }
  return ok;
}

// The options the design takes, each refused when given to one that takes
// none.
bool check_design_options(const SampleArgs& args, const DesignRule& rule) {
  const struct {
    bool given, takes;
    const char* option;
  } options[] = {
      {args.has_n, rule.counts != nullptr, "/n"}, {args.has_seed, rule.draws, "/seed"}, {args.levels != 0, rule.levels, "/levels"}};
  bool ok = true;
  for (const auto& o : options)
    if (o.given && !o.takes) {
      std::fprintf(stderr, "Error: %s takes no %s\n", rule.name, o.option);
      ok = false;
    }
  if (rule.counts && !args.has_n) {
    std::fprintf(stderr, "Error: %s needs /n=N, the number of %s\n", rule.name, rule.counts);
    ok = false;
  }
  return ok;
}

}  // namespace

bool make_sample(const SampleArgs& args) {
  Study study;
  study.maker = "sample";
  study.grows = true;
  std::vector<SampleRange> ranges;
  bool ok = read_study(args, study);
  ok = read_ranges(args.ranges, ranges) && ok;
  const DesignRule* rule = design_rule(args.design);
  if (!rule) {
    if (args.design.empty()) std::fprintf(stderr, "Error: no /design given (%s)\n", design_names().c_str());
    else std::fprintf(stderr, "Error: /design=%s is none of %s\n", args.design.c_str(), design_names().c_str());
    ok = false;
  } else {
    ok = check_design_options(args, *rule) && ok;
  }
  if (!ok) return false;

  std::map<std::string, std::string> names;  // name -> where it was given
  DesignSize size;
  for (const SampleRange& range : ranges) {
    names[range.name] = range.name + "=" + range.shown;
    size.names.push_back(range.name);
  }
  if (!check_study_names(args, study, names)) return false;
  const std::vector<std::string> earlier = earlier_design(args.out);
  size.n = std::size_t(args.n);
  size.seed = rule->draws ? seed_of(args, earlier) : 0;
  size.levels = args.levels;
  size.most = kMostStudyCases;
  Design design;
  std::string err;
  if (!rule->make(size, design, &err)) {
    std::fprintf(stderr, "Error: %s\n", err.c_str());
    return false;
  }
  if (!locate_study(args, study)) return false;

  study.design_line = "# design " + args.design + " n=" + std::to_string(rule->counts ? size.n : design.count) +
                      " seed=" + std::to_string(size.seed);
  if (design.levels) study.design_line += " levels=" + std::to_string(design.levels);
  for (const SampleRange& range : ranges) study.design_line += " " + range.name + "=" + range.shown;
  // A Latin hypercube of another size shares no case with the one before.
  if (args.design == "lhs" && earlier.size() > 1 && earlier[1] == "lhs" && word_value(earlier, "n") != std::to_string(size.n))
    std::fprintf(stderr, "Note: lhs of /n=%zu is a new design: the cases of n=%s in %s are not kept\n", size.n,
                 word_value(earlier, "n").c_str(), args.out.c_str());

  study.count = design.count;
  study.case_of = [&ranges, &design, digits = args.digits](std::size_t k) {
    DesignPoint point;
    design.point(k, point);
    StudyCase c;
    for (std::size_t j = 0; j < ranges.size(); ++j) {
      std::string value = range_value(ranges[j], point.u[j], digits);
      c.params.push_back(Parameter{ranges[j].name, value});
      c.values[ranges[j].name] = std::move(value);
    }
    if (!point.mark.empty()) c.params.push_back(Parameter{"_design", point.mark});
    return c;
  };
  return write_study(args, study);
}

}  // namespace sweep
