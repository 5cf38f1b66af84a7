/*
 * Makes one input file for each combination of parameter values from a template, and prints the
 * case file lines that run them. The words of the command become sources (lists and tables), the
 * sources are checked against the placeholders, and then each case is checked, written and printed
 * in three passes. Cases are not kept between passes: each is built again from its number k, so
 * the sources must not change once the first pass has begun, and only the runids are stored.
 * Messages go to standard error and the case file to standard output, which gets nothing unless
 * every input was written.
 */
#include "sweep/grid.h"

#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/text_compare.h"
#include "platform/platform.h"
#include "sweep/case_file.h"
#include "sweep/case_parameters.h"
#include "sweep/parameters.h"
#include "sweep/template.h"
#include "xeq/child_args.h"
#include "xeq/command_line.h"

namespace {

// More cases than this are refused: a study of a million inputs is made
// some other way.
constexpr std::size_t kMostCases = 1000000;

// has_runid tells an empty pattern, "/runid=", from none given: the first is filled in and checked
// like any other, the second makes numbered runids.
struct GridArgs {
  std::string template_path;
  std::vector<std::string> parameters;  // list words and table files
  std::string into;
  bool has_runid = false;
  std::string runid;
  std::vector<std::string> korva_words;
};

// A word that begins with "/" is an option, but on posix an absolute path
// that names a file is that file.
bool is_option_word(const std::string& word) {
  if (word.empty() || word[0] != '/') return false;
  return platform::kNativeSeparator == '\\' || !platform::file_status_ok(word);
}

// "/name=value": true with the value when word is that option.
bool option_value(const std::string& word, const char* name, std::string& value) {
  const std::string prefix = std::string(name) + "=";
  if (!starts_ignoring_case(word, prefix)) return false;
  // The name is compared without regard to case, but the value is cut from the word as typed, so
  // its own case is kept.
  value = word.substr(prefix.size());
  return true;
}

bool parse_grid_args(int argc, const char* const* argv, GridArgs& args) {
  // Starts after the program's name and the command's. From the first korva word on, every word is
  // korva's, even one that looks like a parameter, but /into and /runid are taken wherever they
  // stand. In "t.inp n=1,2 /batch x=3" the template is t.inp, the one source is n=1,2, and korva
  // gets /batch and x=3. Of a repeated /into or /runid the last counts.
  for (int i = 2; i < argc; ++i) {
    const std::string word = argv[i];
    std::string value;
    if (option_value(word, "/into", value)) {
      args.into = value;
    } else if (option_value(word, "/runid", value)) {
      args.has_runid = true;
      args.runid = value;
    } else if (!args.korva_words.empty() || is_option_word(word)) {
      args.korva_words.push_back(word);
    } else if (args.template_path.empty()) {
      args.template_path = word;
    } else {
      args.parameters.push_back(word);
    }
  }
  if (args.template_path.empty()) {
    std::fprintf(stderr, "Error: usage: ksweep grid TEMPLATE PARAMETERS... [/into=FOLDER] [/runid=PATTERN] [korva words]\n");
    return false;
  }
  if (args.parameters.empty()) {
    std::fprintf(stderr, "Error: no parameters given (NAME=v1,v2, NAME=FROM:TO:STEP or a table file)\n");
    return false;
  }
  return true;
}

// Goes on after a fault, so that one run tells the faults of all the words. After false the
// sources are not fit for use: one that could not be read is left out, while one that repeats a
// name is still in the list.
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
      if (!platform::read_small_file(word, text) || platform::is_directory(word)) {
        std::fprintf(stderr, "Error: cannot read the table %s\n", word.c_str());
        ok = false;
        continue;
      }
      if (!parse_table(text, is_tab_separated_name(word), source, &error)) {
        std::fprintf(stderr, "Error: %s %s\n", word.c_str(), error.c_str());
        ok = false;
        continue;
      }
      source.origin = word;
    }
    for (const std::string& name : source.names) {
      // emplace keeps the first entry, so the message names the earlier place before the later
      // one. A name that stands twice within one source is caught here too, with the same place
      // shown for both.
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
    // A piece without a name asks for no parameter and is passed over.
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
    // Without the cast, bytes above 127 would be negative where char is signed, and letters beyond
    // ASCII would pass for control characters.
    if (static_cast<unsigned char>(c) < 32) return "it holds a control character";
  }
  return "";
}

struct GridCase {
  std::string runid;
  std::map<std::string, std::string> values;
  Parameters params;  // in the order of the sources
};

// Builds case k, counted from 0, by taking one row from each source. The values of a table's row
// stay together: a row 1, 2 under the names a and b gives a=1 and b=2 in the same case. The map
// serves to fill templates, the list to show the values in the order they were given. Names must
// not repeat among the sources, or the later value would replace the earlier one in the map while
// the list held both.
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

// Pads the number with zeros to the width of the count, but to three digits at least, so that
// names sort in the order of the cases. Case 7 of 12 gives stem_007, and case 7 of 1000 gives
// stem_0007. A grid that grows from 999 cases to 1000 therefore renames all its inputs.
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

// Writes bytes to path unless it holds them already. False on failure.
bool write_if_changed(const std::string& path, const std::string& bytes) {
  std::string old;
  // An input that already holds these bytes is not opened for writing, so running the same grid
  // again leaves its time of last change alone.
  if (platform::read_small_file(path, old) && old == bytes) return true;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The close stands first in the condition so that it happens after a short write too.
  return std::fclose(f) == 0 && written;
}

}  // namespace

int grid_command(int argc, const char* const* argv) {
  GridArgs args;
  if (!parse_grid_args(argc, argv, args)) return 1;

  std::string text;
  Template input;
  std::string error;
  if (!platform::read_small_file(args.template_path, text) || platform::is_directory(args.template_path)) {
    std::fprintf(stderr, "Error: cannot read the template %s\n", args.template_path.c_str());
    return 1;
  }
  // From here to the return after read_sources, faults are only gathered in ok, so that those of
  // the template, the pattern and the parameters are all told at once.
  bool ok = parse_template(text, input, &error);
  if (!ok) std::fprintf(stderr, "Error: %s %s\n", args.template_path.c_str(), error.c_str());
  Template runid_pattern;
  const std::string pattern_shown = "/runid=" + args.runid;
  if (args.has_runid && !parse_template(args.runid, runid_pattern, &error)) {
    // A pattern is one line: its column says where.
    std::fprintf(stderr, "Error: %s: %s\n", pattern_shown.c_str(), error.substr(error.find(' ') + 4).c_str());
    ok = false;
  }
  std::vector<ParameterSource> sources;
  // The call comes before ok in the condition, else an earlier fault would keep the parameters
  // from being read and their faults from being told.
  ok = read_sources(args.parameters, sources) && ok;
  if (!ok) return 1;

  std::map<std::string, std::string> names;  // name -> where it was given
  for (const ParameterSource& s : sources)
    for (const std::string& name : s.names) names[name] = s.origin;
  ok = placeholders_known(input, names, args.template_path, false);
  // Without /runid the pattern has no pieces, so this finds nothing to refuse.
  ok = placeholders_known(runid_pattern, names, pattern_shown, true) && ok;
  // The check the other way round: each parameter must stand in the template itself. One used in
  // the runid pattern alone is refused, as its values would give cases of different names with the
  // same input.
  for (const auto& [name, origin] : names) {
    bool used = false;
    for (const TemplatePiece& piece : input.pieces) used = used || piece.name == name;
    if (used) continue;
    std::fprintf(stderr, "Error: parameter %s (%s) is in no placeholder of %s\n", name.c_str(), origin.c_str(),
                 args.template_path.c_str());
    ok = false;
  }
  const std::size_t count = combination_count(sources, kMostCases);
  // A count of 0 stands for too many cases, not for none.
  if (ok && count == 0) {
    std::fprintf(stderr, "Error: the parameters make more than %zu cases\n", kMostCases);
    ok = false;
  }
  if (!ok) return 1;

  // The inputs' folder and names.
  const std::size_t cut = name_start(args.template_path);
  const std::string template_name = args.template_path.substr(cut);
  // Without /into the inputs go beside the template: for in/t.inp that is "in/", whose separator
  // is taken off below, and for a bare t.inp the current folder.
  std::string into = args.into.empty() ? (cut == 0 ? "." : args.template_path.substr(0, cut)) : args.into;
  RunNames template_names;
  split_input(template_name, template_names);
  derive_runid(template_names);
  const std::string extension = template_names.input_ext;
  std::string into_absolute, template_absolute, base;
  if (!platform::absolute_path(into, into_absolute) || !platform::absolute_path(args.template_path, template_absolute) ||
      !platform::current_directory(base)) {
    std::fprintf(stderr, "Error: cannot find the folder %s\n", into.c_str());
    return 1;
  }
  into_absolute = without_trailing_separators(into_absolute);

  // Every runid, checked before anything is written.
  std::vector<std::string> runids(count);
  // Runids that differ only in letter case, such as A and a, count as the same on every platform:
  // where file names ignore case, the second input would overwrite the first.
  std::unordered_map<std::string, std::size_t> taken;  // lower-case runid -> case
  // Unlike the checks above, this one ends at the first fault, as a bad pattern could otherwise
  // bring a message for each of a great many cases.
  for (std::size_t k = 0; k < count && ok; ++k) {
    const GridCase c = grid_case(sources, k);
    std::string& runid = runids[k];
    runid = args.has_runid ? fill_template(runid_pattern, c.values) : numbered(template_names.runid, k + 1, count);
    const std::string where = args.has_runid ? pattern_shown : args.template_path;
    if (const std::string fault = runid_fault(runid); !fault.empty()) {
      std::fprintf(stderr, "Error: %s: case %zu (%s) gets the runid %s, which korva refuses: %s\n", where.c_str(), k + 1,
                   parameters_text(c.params).c_str(), quote_argument(runid).c_str(), fault.c_str());
      ok = false;
      break;
    }
    const auto [at, added] = taken.emplace(lower(runid), k);
    if (!added) {
      // Only the number of the earlier case was kept, so its parameters are built again for the
      // message.
      std::fprintf(stderr, "Error: %s: cases %zu (%s) and %zu (%s) both get the runid %s\n", where.c_str(),
                   at->second + 1, parameters_text(grid_case(sources, at->second).params).c_str(), k + 1,
                   parameters_text(c.params).c_str(), runid.c_str());
      ok = false;
      break;
    }
    // As the inputs go beside the template by default, a case of t.inp whose runid is t would
    // overwrite the template. Both paths are made absolute first, so that one file written in two
    // ways is still recognised.
    std::string path;
    if (platform::absolute_path(into_absolute + platform::kNativeSeparator + runid + extension, path) &&
        (platform::kNamesIgnoreCase ? equal_ignoring_case(path, template_absolute) : path == template_absolute)) {
      std::fprintf(stderr, "Error: %s: the input of case %zu would be the template itself\n", where.c_str(), k + 1);
      ok = false;
      break;
    }
  }
  if (!ok) return 1;

  if (!platform::is_directory(into_absolute) && !platform::make_directory(into_absolute)) {
    std::fprintf(stderr, "Error: cannot make the folder %s\n", into.c_str());
    return 1;
  }
  for (std::size_t k = 0; k < count; ++k) {
    const std::string path = into_absolute + platform::kNativeSeparator + runids[k] + extension;
    // A failure here leaves the inputs written so far in place. The next run finds them unchanged
    // and passes over them.
    if (!write_if_changed(path, fill_template(input, grid_case(sources, k).values))) {
      std::fprintf(stderr, "Error: cannot write the input %s\n", path.c_str());
      return 1;
    }
  }

  // The case file, as list prints one: korva adds ".inp" itself.
  const std::string shown = shown_folder(base, into_absolute);
  // The cd line is needed only when the inputs lie outside the current folder, since the korva
  // lines below name them without a folder.
  if (shown != ".") std::printf("cd %s\n", quote_argument(folder_step(".", shown)).c_str());
  const bool inp = equal_ignoring_case(extension, ".inp");
  for (std::size_t k = 0; k < count; ++k) {
    // With a template t.dat the first case is printed as t_001.dat, with t.inp as t_001 alone. The
    // korva words follow the input in the order they were given, the same for every case.
    std::vector<std::string> line{inp ? runids[k] : runids[k] + extension};
    line.insert(line.end(), args.korva_words.begin(), args.korva_words.end());
    std::printf("param %s\nkorva %s\n", parameters_text(grid_case(sources, k).params).c_str(), join_words(line).c_str());
  }
  return 0;
}
