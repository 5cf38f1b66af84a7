#include "sweep/study/grid.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/text_compare.h"
#include "platform/platform.h"
#include "sweep/case_file.h"
#include "sweep/case_file_out.h"
#include "sweep/case_parameters.h"
#include "sweep/file_text.h"
#include "sweep/study/parameters.h"
#include "sweep/study/template.h"
#include "xeq/child_args.h"
#include "xeq/command_line.h"

namespace sweep {

namespace {

// More cases than this are refused: a study of a million inputs is made
// some other way.
constexpr std::size_t kMostCases = 1000000;

bool read_sources(const std::vector<std::string>& words, std::vector<ParameterSource>& sources) {
  bool ok = true;
  std::map<std::string, std::string> origin;  // name -> where it was given
  for (const std::string& word : words) {
    ParameterSource source;
    std::string error;
    if (is_list_word(word)) {
      if (!parse_list_word(word, source, &error)) {
        std::fprintf(stderr, "Error: %s\n", error.c_str());
        ok = false;
        continue;
      }
    } else {
      std::string text;
      if (!platform::read_small_file(word, text)) {
        std::fprintf(stderr, "Error: cannot read the table %s: %s\n", word.c_str(),
                     platform::error_text(errno).c_str());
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

// Every placeholder of a template must be a parameter. False after a
// message for each one that is not; where names how the template is shown.
bool placeholders_known(const Template& parsed, const std::map<std::string, std::string>& names, const std::string& where,
                        bool one_line) {
  bool ok = true;
  for (const TemplatePiece& piece : parsed.pieces) {
    if (piece.name.empty() || names.count(piece.name)) continue;
    const std::string line = one_line ? ":" : " line " + std::to_string(piece.line) + ",";
    std::fprintf(stderr, "Error: %s%s column %d: no parameter gives {%s}\n", where.c_str(), line.c_str(), piece.column,
                 piece.name.c_str());
    ok = false;
  }
  return ok;
}

// What korva refuses in a runid, or empty when it takes it; control
// characters would break the case file's line, and on Windows the
// characters no file name holds fail korva's probe file.
std::string runid_fault(const std::string& runid) {
  if (runid.empty()) return "it is empty";
  if (runid.size() > kMaxRunName) return "it is longer than " + std::to_string(kMaxRunName) + " characters";
  for (const char c : runid) {
    const bool special = c == '\\' || c == '/' || c == ':' || c == '.';
    const bool unnamable = platform::kNativeSeparator == '\\' && std::string("<>\"|?*").find(c) != std::string::npos;
    if (special || unnamable) return std::string("it holds \"") + c + "\"";
    if (static_cast<unsigned char>(c) < 32) return "it holds a control character";
  }
  return "";
}

struct GridCase {
  std::string runid;
  std::map<std::string, std::string> values;
  Parameters params;  // in the order of the sources
};

GridCase grid_case(const std::vector<ParameterSource>& sources, std::size_t k) {
  GridCase c;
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

std::string numbered(const std::string& stem, std::size_t number, std::size_t count) {
  std::string digits = std::to_string(number);
  const std::size_t width = std::max<std::size_t>(3, std::to_string(count).size());
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return stem + "_" + digits;
}

std::string lower(const std::string& text) {
  std::string out = text;
  for (char& c : out) c = ascii_lower(c);
  return out;
}

// Writes bytes to path unless it holds them already, aside and renamed into
// place: a grid stopped part way leaves no input empty or half-written.
// False on failure.
bool write_if_changed(const std::string& path, const std::string& bytes) {
  std::string old;
  if (platform::read_small_file(path, old) && old == bytes) return true;
  return write_aside(path, bytes);
}

// What the command works from: the template, the runid pattern, the
// values, and where the inputs go.
struct Grid {
  Template input;
  bool has_pattern = false;
  Template pattern;
  std::string pattern_shown;  // "/runid=..."
  std::vector<ParameterSource> sources;
  std::size_t count = 0;      // cases
  std::string stem;           // the template's name without extension
  std::string extension;      // the template's, given to every input
  std::string folder;         // of the inputs, absolute
  std::string template_shown;  // as given
  std::string template_path;   // absolute
  std::string out_path;        // of /out, absolute; empty for standard output
};

// Reads and checks the template, the pattern and the values: every
// placeholder a parameter, every parameter in a placeholder of the
// template. False after a message for each fault.
bool read_grid(const GridArgs& args, Grid& grid) {
  std::string text, error;
  if (!platform::read_small_file(args.template_path, text)) {
    std::fprintf(stderr, "Error: cannot read the template %s: %s\n", args.template_path.c_str(),
                 platform::error_text(errno).c_str());
    return false;
  }
  bool ok = parse_template(text, grid.input, &error);
  if (!ok) std::fprintf(stderr, "Error: %s %s\n", args.template_path.c_str(), error.c_str());
  grid.template_shown = args.template_path;
  grid.has_pattern = args.has_runid;
  grid.pattern_shown = "/runid=" + args.runid;
  if (args.has_runid && !parse_template(args.runid, grid.pattern, &error)) {
    // A pattern is one line: its column says where.
    std::fprintf(stderr, "Error: %s: %s\n", grid.pattern_shown.c_str(), error.substr(error.find(' ') + 4).c_str());
    ok = false;
  }
  ok = read_sources(args.parameters, grid.sources) && ok;
  if (!ok) return false;

  std::map<std::string, std::string> names;  // name -> where it was given
  for (const ParameterSource& s : grid.sources)
    for (const std::string& name : s.names) names[name] = s.origin;
  ok = placeholders_known(grid.input, names, args.template_path, false);
  ok = placeholders_known(grid.pattern, names, grid.pattern_shown, true) && ok;
  for (const auto& [name, origin] : names) {
    bool used = false;
    for (const TemplatePiece& piece : grid.input.pieces) used = used || piece.name == name;
    if (used) continue;
    std::fprintf(stderr, "Error: parameter %s (%s) is in no placeholder of %s\n", name.c_str(), origin.c_str(),
                 args.template_path.c_str());
    ok = false;
  }
  grid.count = combination_count(grid.sources, kMostCases);
  if (ok && grid.count == 0) {
    std::string factors;  // " (1000 x 1001)" of several sources
    for (const ParameterSource& s : grid.sources)
      factors += (factors.empty() ? " (" : " x ") + std::to_string(s.rows.size());
    if (grid.sources.size() == 1) factors.clear();
    else factors += ")";
    std::fprintf(stderr, "Error: the parameters make %s cases%s, more than the %zu a grid makes\n",
                 combination_count_text(grid.sources).c_str(), factors.c_str(), kMostCases);
    ok = false;
  }
  if (!ok) return false;

  const std::size_t cut = name_start(args.template_path);
  RunNames names_of_template;
  split_input(args.template_path.substr(cut), names_of_template);
  derive_runid(names_of_template);
  grid.stem = names_of_template.runid;
  grid.extension = names_of_template.input_ext;
  const std::string into = args.into.empty() ? (cut == 0 ? "." : args.template_path.substr(0, cut)) : args.into;
  if (!platform::absolute_path(into, grid.folder) || !platform::absolute_path(args.template_path, grid.template_path)) {
    std::fprintf(stderr, "Error: cannot find the folder %s\n", into.c_str());
    return false;
  }
  grid.folder = without_trailing_separators(grid.folder);
  if (!args.out.empty() && !platform::absolute_path(args.out, grid.out_path)) {
    std::fprintf(stderr, "Error: cannot find the folder of /out=%s\n", args.out.c_str());
    return false;
  }
  if (!args.out.empty() && same_name(grid.out_path, grid.template_path)) {
    std::fprintf(stderr, "Error: /out=%s would write over the template\n", args.out.c_str());
    return false;
  }
  return true;
}

std::string input_path(const Grid& grid, const std::string& runid) {
  return grid.folder + platform::kNativeSeparator + runid + grid.extension;
}

// The runid of every case: one that korva takes, none twice, no input
// the template itself. False after the message of the first fault.
bool name_cases(const Grid& grid, std::vector<std::string>& runids) {
  const std::string& where = grid.has_pattern ? grid.pattern_shown : grid.template_shown;
  runids.assign(grid.count, "");
  std::unordered_map<std::string, std::size_t> taken;  // lower-case runid -> case
  for (std::size_t k = 0; k < grid.count; ++k) {
    const GridCase c = grid_case(grid.sources, k);
    std::string& runid = runids[k];
    runid = grid.has_pattern ? fill_template(grid.pattern, c.values) : numbered(grid.stem, k + 1, grid.count);
    if (const std::string fault = runid_fault(runid); !fault.empty()) {
      std::fprintf(stderr, "Error: %s: case %zu (%s) gets the runid %s, which korva refuses: %s\n", where.c_str(), k + 1,
                   parameters_text(c.params).c_str(), quote_argument(runid).c_str(), fault.c_str());
      return false;
    }
    const auto [at, added] = taken.emplace(lower(runid), k);
    if (!added) {
      std::fprintf(stderr, "Error: %s: cases %zu (%s) and %zu (%s) both get the runid %s\n", where.c_str(),
                   at->second + 1, parameters_text(grid_case(grid.sources, at->second).params).c_str(), k + 1,
                   parameters_text(c.params).c_str(), runid.c_str());
      return false;
    }
    std::string path;
    if (!platform::absolute_path(input_path(grid, runid), path)) continue;
    if (same_name(path, grid.template_path)) {
      std::fprintf(stderr, "Error: %s: the input of case %zu would be the template itself\n", where.c_str(), k + 1);
      return false;
    }
    if (same_name(path, grid.out_path)) {
      std::fprintf(stderr, "Error: %s: the input of case %zu would be the case file of /out\n", where.c_str(), k + 1);
      return false;
    }
  }
  return true;
}

// The inputs that are new or differ; the others are left as they are.
bool write_inputs(const Grid& grid, const std::vector<std::string>& runids) {
  if (!platform::is_directory(grid.folder) && !platform::make_directory(grid.folder)) {
    std::fprintf(stderr, "Error: cannot make the folder %s: %s\n", grid.folder.c_str(), std::strerror(errno));
    return false;
  }
  for (std::size_t k = 0; k < grid.count; ++k) {
    const std::string path = input_path(grid, runids[k]);
    if (!write_if_changed(path, fill_template(grid.input, grid_case(grid.sources, k).values))) {
      std::fprintf(stderr, "Error: cannot write the input %s\n", path.c_str());
      return false;
    }
  }
  return true;
}

// The value lines of the case file at path, as they are written there,
// when it exists. False after a message when it cannot be read.
bool value_lines_of(const std::string& path, std::vector<std::string>& lines) {
  std::string text;
  if (path.empty() || !platform::file_status_ok(path)) return true;
  if (!platform::read_small_file(path, text)) {
    std::fprintf(stderr, "Error: cannot read the case file %s\n", path.c_str());
    return false;
  }
  std::string command;
  std::vector<std::string> words;
  for_each_line(text, [&](std::string_view line) {
    split_case_line(std::string(line), command, words);
    if (equal_ignoring_case(command, "value")) lines.emplace_back(line);
    return true;
  });
  return true;
}

// The case file, as list writes one: the value lines kept, a cd to the
// inputs' folder, and a param and a korva line for each case.
void write_grid_cases(CaseFileOut& out, const Grid& grid, const std::vector<std::string>& runids,
                      const std::vector<std::string>& values, const std::vector<std::string>& korva_words) {
  for (const std::string& value : values) std::fprintf(out.file, "%s\n", value.c_str());
  write_cd(out, grid.folder);
  for (std::size_t k = 0; k < grid.count; ++k) {
    std::vector<std::string> line{input_word(runids[k] + grid.extension)};
    line.insert(line.end(), korva_words.begin(), korva_words.end());
    std::fprintf(out.file, "param %s\nkorva %s\n", parameters_text(grid_case(grid.sources, k).params).c_str(),
                 join_words(line).c_str());
  }
}

}  // namespace

bool make_grid(const GridArgs& args) {
  Grid grid;
  std::vector<std::string> runids, values;
  CaseFileOut out;
  if (!read_grid(args, grid) || !name_cases(grid, runids) || !value_lines_of(args.out, values) ||
      !open_case_file_out(args.out, out))
    return false;
  const bool written = write_inputs(grid, runids);
  if (written) write_grid_cases(out, grid, runids, values, args.korva_words);
  return close_case_file_out(out, written) && written;
}

}  // namespace sweep
