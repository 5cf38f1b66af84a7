#include "sweep/study/grid.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "sweep/case_file.h"
#include "sweep/paths.h"
#include "sweep/study/parameters.h"
#include "sweep/study/study.h"

namespace sweep {

namespace {

bool read_sources(const std::vector<std::string>& words, std::vector<ParameterSource>& sources) {
  bool ok = true;
  std::map<std::string, std::string> origin;  // name -> where it was given
  for (const std::string& word : words) {
    ParameterSource source;
    std::string error;
    // A word with "=" that no file has is taken for a list, and said so
    // when it is none.
    const bool list = is_list_word(word) || (word.find('=') != std::string::npos && !platform::file_status_ok(word));
    if (list) {
      if (!parse_list_word(word, source, &error)) {
        if (!is_list_word(word)) error = word + ", taken for a list as no file has that name" + error.substr(word.size());
        std::fprintf(stderr, "Error: %s\n", error.c_str());
        ok = false;
        continue;
      }
      // A param line is one line of the case file.
      if (word.find_first_of("\r\n") != std::string::npos) {
        std::fprintf(stderr, "Error: %s: the list holds a line end, which a param line cannot hold\n",
                     source.names[0].c_str());
        ok = false;
      }
    } else {
      std::string text;
      if (!platform::read_small_file(word, text)) {
        std::fprintf(stderr, "Error: cannot read the table %s: %s\n", word.c_str(),
                     platform::error_text(platform::last_error()).c_str());
        ok = false;
        continue;
      }
      if (!parse_table(text, is_tab_separated_name(word), source, &error)) {
        // "t.csv line 3, column 1: ...", or "t.csv: ..." of the table as a whole.
        const char* joint = error.starts_with("line ") ? " " : ": ";
        std::fprintf(stderr, "Error: %s%s%s\n", word.c_str(), joint, error.c_str());
        ok = false;
        continue;
      }
      source.origin = word;
      // A param line is one line of the case file.
      for (std::size_t row = 0; row < source.rows.size(); ++row)
        for (std::size_t n = 0; n < source.names.size(); ++n)
          if (source.rows[row][n].find_first_of("\r\n") != std::string::npos) {
            std::fprintf(stderr, "Error: %s: the value of %s in row %zu holds a line end, which a param line cannot hold\n",
                         word.c_str(), source.names[n].c_str(), row + 1);
            ok = false;
          }
    }
    for (const std::string& name : source.names) {
      const auto [at, added] = origin.emplace(name, source.origin);
      if (!added) {
        std::fprintf(stderr, "Error: parameter %s is given twice: in %s and in %s\n", name.c_str(), at->second.c_str(),
                     source.origin.c_str());
        ok = false;
      }
    }
    sources.push_back(std::move(source));
  }
  return ok;
}

StudyCase grid_case(const std::vector<ParameterSource>& sources, std::size_t k) {
  StudyCase c;
  const std::vector<std::size_t> rows = combination(sources, k);
  for (std::size_t s = 0; s < sources.size(); ++s) {
    for (std::size_t n = 0; n < sources[s].names.size(); ++n) {
      const std::string& value = sources[s].rows[rows[s]][n];
      c.values[sources[s].names[n]] = value;
      c.params.push_back(Parameter{sources[s].names[n], value});
    }
  }
  return c;
}

// The source that gives the chain's parameter, or sources.size() for none.
std::size_t chain_source(const std::vector<ParameterSource>& sources, const std::string& name) {
  for (std::size_t s = 0; s < sources.size(); ++s)
    for (const std::string& n : sources[s].names)
      if (n == name) return s;
  return sources.size();
}

// The chain line of a study whose chains go on past a failure; the
// template named as the case file's folder finds it.
std::string chain_line(const GridArgs& args, const Study& study) {
  std::string line = "chain " + args.chain + (args.nearest ? " /nearest" : "");
  if (args.halve == 0) return line;
  std::string path = study.template_path;
  if (!study.out_path.empty()) {
    const std::string base = without_trailing_separators(study.out_path.substr(0, name_start(study.out_path)));
    const std::string folder = shown_folder(base, without_trailing_separators(path.substr(0, name_start(path))));
    if (!platform::is_absolute_path(folder)) path = folder == "." ? path.substr(name_start(path)) : in_dir(folder, path.substr(name_start(path)));
  }
  return line + " /halve=" + std::to_string(args.halve) + " " + join_words({"/template=" + path});
}

}  // namespace

bool make_grid(const GridArgs& args) {
  Study study;
  std::vector<ParameterSource> sources;
  bool ok = read_study(args, study);
  ok = read_sources(args.parameters, sources) && ok;
  if (!ok) return false;

  std::map<std::string, std::string> names;  // name -> where it was given
  for (const ParameterSource& s : sources)
    for (const std::string& name : s.names) names[name] = s.origin;
  ok = check_study_names(args, study, names);
  study.count = combination_count(sources, kMostStudyCases);
  if (ok && study.count == 0) {
    std::string factors;  // " (1000 x 1001)" of several sources
    for (const ParameterSource& s : sources) factors += (factors.empty() ? " (" : " x ") + std::to_string(s.rows.size());
    if (sources.size() == 1) factors.clear();
    else factors += ")";
    std::fprintf(stderr, "Error: the parameters make %s cases%s, more than the %zu a grid makes\n",
                 combination_count_text(sources).c_str(), factors.c_str(), kMostStudyCases);
    ok = false;
  }
  const std::size_t along = chain_source(sources, args.chain);
  if (!args.chain.empty() && along == sources.size()) {
    std::fprintf(stderr, "Error: /chain=%s names no parameter\n", args.chain.c_str());
    ok = false;
  }
  if (!ok || !locate_study(args, study)) return false;
  study.case_of = [&sources](std::size_t k) { return grid_case(sources, k); };
  if (!args.chain.empty()) {
    // The last source varies fastest: the case before k along the chain's
    // source is stride cases back.
    std::size_t stride = 1;
    for (std::size_t s = along + 1; s < sources.size(); ++s) stride *= sources[s].rows.size();
    const std::size_t rows = sources[along].rows.size();
    study.start_of = [stride, rows](std::size_t k) { return (k / stride) % rows == 0 ? kNoStudyStart : k - stride; };
    // A chain is one group: its cases share a folder however many the
    // study has, as korva finds a start case's files beside the case.
    study.group_of = [stride, rows](std::size_t k) { return std::to_string(k / (stride * rows) * stride + k % stride); };
    if (args.nearest || args.halve > 0) study.chain_line = chain_line(args, study);
  }
  return write_study(args, study);
}

}  // namespace sweep
