#include "sweep/study/grid.h"

#include <algorithm>
#include <cstdio>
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
#include "sweep/paths.h"
#include "sweep/study/parameters.h"
#include "sweep/study/template.h"
#include "xeq/child_args.h"
#include "xeq/command_line.h"
#include "xeq/paths.h"
#include "xeq/validation.h"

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

// Parses a pattern of the command line (/runid, /into), one line: its
// column says where. False after a message.
bool parse_pattern(const std::string& text, const std::string& shown, Template& parsed) {
  std::string error;
  if (parse_template(text, parsed, &error)) return true;
  std::fprintf(stderr, "Error: %s: %s\n", shown.c_str(), error.substr(error.find(' ') + 4).c_str());
  return false;
}

// What korva refuses in a runid, or empty when it takes it; control
// characters would break the case file's line, and on Windows the
// characters no file name holds fail korva's probe file.
std::string runid_fault(const std::string& runid) {
  if (runid.empty()) return "it is empty";
  if (runid.size() > kMaxRunName) return "it is longer than " + std::to_string(kMaxRunName) + " characters";
  for (const char c : runid) {
    const bool special = has_special_characters(std::string(1, c));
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
  Template into;              // the inputs' folder, its placeholders filled per case
  std::string into_shown;     // "/into=..."; empty for the template's folder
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
                 platform::error_text(platform::last_error()).c_str());
    return false;
  }
  bool ok = parse_template(text, grid.input, &error);
  if (!ok) std::fprintf(stderr, "Error: %s %s\n", args.template_path.c_str(), error.c_str());
  grid.template_shown = args.template_path;
  grid.has_pattern = args.has_runid;
  grid.pattern_shown = "/runid=" + args.runid;
  if (args.has_runid) ok = parse_pattern(args.runid, grid.pattern_shown, grid.pattern) && ok;
  if (!args.into.empty()) {
    grid.into_shown = "/into=" + args.into;
    ok = parse_pattern(args.into, grid.into_shown, grid.into) && ok;
  }
  ok = read_sources(args.parameters, grid.sources) && ok;
  if (!ok) return false;

  std::map<std::string, std::string> names;  // name -> where it was given
  for (const ParameterSource& s : grid.sources)
    for (const std::string& name : s.names) names[name] = s.origin;
  ok = placeholders_known(grid.input, names, args.template_path, false);
  ok = placeholders_known(grid.pattern, names, grid.pattern_shown, true) && ok;
  ok = placeholders_known(grid.into, names, grid.into_shown, true) && ok;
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
  // The template's folder is a name as it stands, braces and all.
  if (args.into.empty()) {
    grid.into.pieces.assign(1, TemplatePiece{});
    grid.into.pieces[0].text = cut == 0 ? "." : args.template_path.substr(0, cut);
  }
  if (!platform::absolute_path(args.template_path, grid.template_path)) {
    std::fprintf(stderr, "Error: cannot find the folder of %s\n", args.template_path.c_str());
    return false;
  }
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

// The longest name of one folder that the file systems take.
constexpr std::size_t kMostFolderName = 255;

// What keeps a value from standing in a folder name, or empty.
std::string value_fault(const std::string& value) {
  for (const char c : value) {
    const bool unnamable = platform::kNativeSeparator == '\\' && std::string("<>:\"|?*").find(c) != std::string::npos;
    if (c == '/' || c == '\\' || unnamable) return "holds \"" + std::string(1, c) + "\"";
    if (static_cast<unsigned char>(c) < 32) return "holds a control character";
  }
  return "";
}

// What keeps a folder name that a value stands in from being one, or empty.
std::string folder_name_fault(const std::string& folder) {
  if (folder.empty()) return "leaves a folder name empty";
  if (folder == "." || folder == "..") return "makes the folder name \"" + folder + "\"";
  if (folder.size() > kMostFolderName)
    return "makes a folder name longer than " + std::to_string(kMostFolderName) + " bytes";
  if (platform::kNativeSeparator == '\\' && (folder.back() == '.' || folder.back() == ' '))
    return "makes the folder name " + quote_argument(folder) + ", whose last \"" + folder.back() + "\" Windows drops";
  if (platform::kDeviceNames && is_device_name(folder))
    return "makes the folder name " + folder + ", which Windows keeps for a device";
  return "";
}

// Why the folder that a case's values make of the /into pattern cannot be
// one, or empty when it can. A value names one folder, never a path (a "\"
// separates in a case file's cd line on every system), and a name that a
// value stands in is a name of its own, kept as written; the pattern's own
// text ("../T{T}") is the user's to choose.
std::string into_fault(const Template& into, const std::map<std::string, std::string>& values) {
  std::string folder, first;  // the folder name so far, the first placeholder in it
  const auto name_ends = [&] {
    const std::string fault = first.empty() ? "" : folder_name_fault(folder);
    const std::string said = fault.empty() ? "" : "the value of " + first + " " + fault;
    folder.clear();
    first.clear();
    return said;
  };
  for (const TemplatePiece& piece : into.pieces) {
    for (const char c : piece.text) {
      if (!is_path_separator(c)) folder += c;
      else if (const std::string fault = name_ends(); !fault.empty()) return fault;
    }
    if (piece.name.empty()) continue;
    const std::string& value = values.at(piece.name);
    if (const std::string fault = value_fault(value); !fault.empty()) return "the value of " + piece.name + " " + fault;
    folder += value;
    if (first.empty()) first = piece.name;
  }
  return name_ends();
}

// Where the cases' inputs go: each case's runid and folder.
struct Places {
  std::vector<std::string> runids;
  std::vector<std::string> folders;    // absolute, each once
  std::vector<std::size_t> folder_of;  // of each case, in folders
};

std::string input_path(const Grid& grid, const Places& places, std::size_t k) {
  return in_dir(places.folders[places.folder_of[k]], places.runids[k] + grid.extension);
}

// The folders found so far, in Places::folders.
struct FolderIndex {
  std::unordered_map<std::string, std::size_t> filled;  // /into as filled
  std::unordered_map<std::string, std::size_t> path;    // absolute, as the file system compares
};

// The folder of case c, as /into is filled for it, in places.folder_of[k].
// False after the message of a folder that cannot be one.
bool place_case(const Grid& grid, std::size_t k, const GridCase& c, Places& places, FolderIndex& known) {
  const std::string folder = fill_template(grid.into, c.values);
  // Most cases share the folder of others: each is checked once.
  if (const auto at = known.filled.find(folder); at != known.filled.end()) {
    places.folder_of[k] = at->second;
    return true;
  }
  if (const std::string fault = into_fault(grid.into, c.values); !fault.empty()) {
    std::fprintf(stderr, "Error: %s: case %zu (%s) gets the folder %s, which grid refuses: %s\n", grid.into_shown.c_str(),
                 k + 1, parameters_text(c.params).c_str(), quote_argument(folder).c_str(), fault.c_str());
    return false;
  }
  std::string path;
  if (!platform::absolute_path(folder, path)) {
    std::fprintf(stderr, "Error: cannot find the folder %s\n", folder.c_str());
    return false;
  }
  path = without_trailing_separators(path);
  // One folder however it is written: "a/../b" and "b", and on Windows
  // "T1" and "t1".
  const auto [at, added] = known.path.emplace(platform::kNamesIgnoreCase ? lower(path) : path, places.folders.size());
  if (added) places.folders.push_back(path);
  known.filled.emplace(folder, at->second);
  places.folder_of[k] = at->second;
  return true;
}

// The runid and folder of every case: a runid that korva takes, a folder
// name that its values make, no runid twice in one folder, no input the
// template itself. False after the message of the first fault.
bool place_cases(const Grid& grid, Places& places) {
  const std::string& where = grid.has_pattern ? grid.pattern_shown : grid.template_shown;
  places.runids.assign(grid.count, "");
  places.folder_of.assign(grid.count, 0);
  FolderIndex known;
  std::unordered_map<std::string, std::size_t> taken;  // folder and lower-case runid -> case
  for (std::size_t k = 0; k < grid.count; ++k) {
    const GridCase c = grid_case(grid.sources, k);
    if (!place_case(grid, k, c, places, known)) return false;
    std::string& runid = places.runids[k];
    runid = grid.has_pattern ? fill_template(grid.pattern, c.values) : numbered(grid.stem, k + 1, grid.count);
    if (const std::string fault = runid_fault(runid); !fault.empty()) {
      std::fprintf(stderr, "Error: %s: case %zu (%s) gets the runid %s, which korva refuses: %s\n", where.c_str(), k + 1,
                   parameters_text(c.params).c_str(), quote_argument(runid).c_str(), fault.c_str());
      return false;
    }
    const auto [at, added] = taken.emplace(std::to_string(places.folder_of[k]) + '\n' + lower(runid), k);
    if (!added) {
      // Where cases have folders of their values, say which.
      const std::string folder = grid.into.pieces.size() == 1 ? "" : " in the folder " + fill_template(grid.into, c.values);
      std::fprintf(stderr, "Error: %s: cases %zu (%s) and %zu (%s) both get the runid %s%s\n", where.c_str(),
                   at->second + 1, parameters_text(grid_case(grid.sources, at->second).params).c_str(), k + 1,
                   parameters_text(c.params).c_str(), runid.c_str(), folder.c_str());
      return false;
    }
    std::string path;
    if (!platform::absolute_path(input_path(grid, places, k), path)) continue;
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

// Makes the folder and those above it that are missing. False, the
// platform's last error saying why, when one cannot be made.
bool make_folders(const std::string& folder) {
  if (platform::is_directory(folder)) return true;
  const std::string above = without_trailing_separators(folder.substr(0, name_start(folder)));
  if (!above.empty() && above.size() < folder.size() && !make_folders(above)) return false;
  return platform::make_directory(folder);
}

// The folders first, then the inputs that are new or differ; the others are
// left as they are.
bool write_inputs(const Grid& grid, const Places& places) {
  for (const std::string& folder : places.folders)
    if (!make_folders(folder)) {
      std::fprintf(stderr, "Error: cannot make the folder %s: %s\n", folder.c_str(), platform::error_text(platform::last_error()).c_str());
      return false;
    }
  for (std::size_t k = 0; k < grid.count; ++k) {
    const std::string path = input_path(grid, places, k);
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

// The case file, as list writes one: the value lines kept, and a param and
// a korva line for each case, after a cd where its folder is not the one
// of the case before.
void write_grid_cases(CaseFileOut& out, const Grid& grid, const Places& places, const std::vector<std::string>& values,
                      const std::vector<std::string>& korva_words) {
  write_value_lines(out, values);
  for (std::size_t k = 0; k < grid.count; ++k) {
    std::vector<std::string> line{input_word(places.runids[k] + grid.extension)};
    line.insert(line.end(), korva_words.begin(), korva_words.end());
    write_case(out, places.folders[places.folder_of[k]], parameters_text(grid_case(grid.sources, k).params), join_words(line));
  }
}

}  // namespace

bool make_grid(const GridArgs& args) {
  Grid grid;
  Places places;
  std::vector<std::string> values;
  CaseFileOut out;
  std::string err;
  const auto say = [&] {
    if (!err.empty()) std::fprintf(stderr, "%s\n", err.c_str());
    return false;
  };
  if (!read_grid(args, grid) || !place_cases(grid, places) || !value_lines_of(args.out, values) ||
      !(open_case_file_out(args.out, out, &err) || say()))
    return false;
  const bool written = write_inputs(grid, places);
  if (written) write_grid_cases(out, grid, places, values, args.korva_words);
  return (close_case_file_out(out, written, &err) || say()) && written;
}

}  // namespace sweep
