#include "sweep/case_file.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "common/text_compare.h"
#include "platform/platform.h"
#include "sweep/faults.h"
#include "sweep/file_text.h"
#include "sweep/parallel_reads.h"
#include "sweep/paths.h"
#include "sweep/start_cases.h"
#include "xeq/command_line.h"

namespace sweep {

namespace {

// What a case's place in the words of its file can reach.
constexpr std::size_t kMostWords = 0xFFFFFFFFu;
constexpr const char* kTooManyWords = "the korva lines of the case file hold more than 4 GiB";

std::string line_error(int line, const std::string& message) {
  return "line " + std::to_string(line) + ": " + message;
}

// Takes out the cases marked (or what stands beside them), the others
// keeping their order.
template <typename Item>
void take_out(std::vector<Item>& cases, const std::vector<char>& marked) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    if (marked[i]) continue;
    if (kept != i) cases[kept] = std::move(cases[i]);  // never onto itself
    ++kept;
  }
  cases.resize(kept);
}

// Two cases share a run lock when their folder and runid match; runids match
// without regard to case, as on the file systems of Windows.
bool same_lock(const Case& a, const Case& b) { return a.folder == b.folder && equal_ignoring_case(a.runid, b.runid); }

// A hash of what same_lock compares (FNV-1a), made without a string.
std::uint64_t lock_hash(const Case& c) {
  std::uint64_t hash = 14695981039346656037ull;
  const auto mix = [&hash](unsigned char byte) { hash = (hash ^ byte) * 1099511628211ull; };
  for (std::size_t folder = c.folder, i = 0; i < sizeof folder; ++i, folder >>= 8) mix(static_cast<unsigned char>(folder));
  for (const char ch : c.runid) mix(static_cast<unsigned char>(ascii_lower(ch)));
  return hash;
}

// The cases that share a run lock with an earlier case of the file are
// refused and taken out, each said of at its line. The cases are sorted by
// their hash, so that a million of them need no table of keys: only cases
// whose hashes meet are compared.
void refuse_shared_runids(CaseFile& file, std::vector<std::string>& starts,
                          std::vector<std::pair<int, std::string>>& refused) {
  std::vector<std::pair<std::uint64_t, std::size_t>> by_hash(file.cases.size());  // hash, index in file.cases
  for (std::size_t i = 0; i < file.cases.size(); ++i) by_hash[i] = {lock_hash(file.cases[i]), i};
  std::sort(by_hash.begin(), by_hash.end());
  std::vector<char> shared(file.cases.size());
  for (std::size_t group = 0, end = 0; group < by_hash.size(); group = end) {
    for (end = group + 1; end < by_hash.size() && by_hash[end].first == by_hash[group].first;) ++end;
    for (std::size_t j = group + 1; j < end; ++j) {
      const Case& c = file.cases[by_hash[j].second];
      for (std::size_t i = group; i < j; ++i) {
        const Case& earlier = file.cases[by_hash[i].second];
        if (shared[by_hash[i].second] || !same_lock(earlier, c)) continue;
        refused.emplace_back(c.line, "runid " + c.runid + " is also the runid of line " + std::to_string(earlier.line) +
                                         " in folder " + file.folders[c.folder].shown);
        shared[by_hash[j].second] = true;
        break;
      }
    }
  }
  take_out(file.cases, shared);
  if (!starts.empty()) take_out(starts, shared);
}

// Two spellings of one folder share its identity; a folder whose identity
// cannot be had is known by its path.
std::string folder_identity(const std::string& path) {
  const platform::FileStamp stamp = platform::file_stamp(path);
  if (!stamp.exists) return "path\n" + path;
  return std::to_string(stamp.device) + ':' + std::to_string(stamp.index);
}

// korva takes its first word as the input, unless it asks for the help or
// is one of korva's options (then korva would show the help or refuse).
bool names_input(const std::vector<std::string>& words) {
  if (words.empty()) return false;
  const char* argv[] = {"korva", words[0].c_str()};
  return !is_help_request(2, argv) && !is_option_name(words[0]);
}

// A value named as a parameter would give the table two columns of one name.
void check_value_names(const CaseFile& file, std::vector<std::string>& errors) {
  if (file.values.empty()) return;
  std::unordered_map<std::string, int> params;  // name -> line of its case
  for (const Case& c : file.cases)
    for (const Parameter& p : parameters_of(c.params)) params.emplace(p.name, c.line);
  for (const ValueLine& value : file.values)
    if (const auto at = params.find(value.name); at != params.end())
      errors.push_back(line_error(value.line, "value " + value.name + " has the name of a parameter of line " +
                                                  std::to_string(at->second)));
}

}  // namespace

void split_case_line(const std::string& line, std::string& command, std::vector<std::string>& words) {
  // The first word is split by the rule of any other argument, not the
  // program name's: "cd" and "korva" are plain words.
  words = split_words(line);
  command.clear();
  if (words.empty()) return;
  command = std::move(words.front());
  words.erase(words.begin());
}

std::string runid_of_words(const std::vector<std::string>& words) {
  if (words.empty()) return "";
  RunNames names;
  split_input(words[0], names);
  // Positional words stand before the first option: the runid second, a
  // new runid third ("test" and "getridof" are not runids).
  for (std::size_t i = 1; i < words.size() && i <= 2; ++i) {
    const std::string& word = words[i];
    if (!word.empty() && word[0] == '/') break;
    if (equal_ignoring_case(word, "getridof") || (i == 2 && equal_ignoring_case(word, "test"))) continue;
    names.runid = word;
  }
  derive_runid(names);
  return names.runid;
}

std::string start_runid_of_words(const std::vector<std::string>& words) {
  // Both runids positional: before the first option, and neither a word
  // korva takes for something else.
  const auto positional = [&](std::size_t i) {
    return i < words.size() && !(!words[i].empty() && words[i][0] == '/') && !equal_ignoring_case(words[i], "getridof");
  };
  if (!positional(1) || !positional(2) || equal_ignoring_case(words[2], "test")) return "";
  return equal_ignoring_case(words[1], words[2]) ? "" : words[1];
}

std::string input_word(const std::string& name) {
  // A stem with a dot of its own would be read as a name and its extension.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0 || name.find('.') != dot) return name;
  return same_name(name.substr(dot), ".inp") ? name.substr(0, dot) : name;
}

namespace {

// The line's first word when it is written plainly ("korva", "cd"); empty
// when it holds a quote, whose word only the full split can tell.
std::string_view plain_first_word(std::string_view line, std::size_t first) {
  std::size_t end = first;
  while (end < line.size() && line[end] != ' ' && line[end] != '\t') {
    if (line[end] == '"') return {};
    ++end;
  }
  return line.substr(first, end - first);
}

// The cases of a batch of korva lines, file.cases[first + i] of lines[i]
// with its line, folder and parameters already set: split on several
// threads at once. no_input[first + i] marks a line that names no input.
// starts[first + i] is the old runid the case starts from; starts stays
// empty until a case names one, so that a million cases that start from
// none hold no name each. A line past the words a file can hold is
// refused.
void make_cases(const std::vector<std::string_view>& lines, std::size_t first, CaseFile& file,
                std::vector<std::string>& starts, std::vector<char>& no_input,
                std::vector<std::pair<int, std::string>>& refused) {
  no_input.resize(first + lines.size());  // not vector<bool>: threads write neighbours
  std::vector<std::string> batch_starts(lines.size()), batch_words(lines.size());
  read_in_parallel(lines.size(), [&](std::size_t from, std::size_t to) {
    std::string line, command;  // each thread's own
    std::vector<std::string> words;
    for (std::size_t i = from; i < to; ++i) {
      line.assign(lines[i]);
      split_case_line(line, command, words);
      no_input[first + i] = !names_input(words);
      if (no_input[first + i]) continue;
      Case& c = file.cases[first + i];
      c.runid = runid_of_words(words);
      batch_words[i] = join_words(words);
      batch_starts[i] = start_runid_of_words(words);
    }
  });
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Case& c = file.cases[first + i];
    if (!no_input[first + i] && !set_words(file, c, batch_words[i]))
      refused.emplace_back(c.line, kTooManyWords);
    if (batch_starts[i].empty()) continue;
    if (starts.size() < first + lines.size()) starts.resize(first + lines.size());
    starts[first + i] = std::move(batch_starts[i]);
  }
}

// Korva lines are split a batch at a time, so that the views of a million
// of them are never held at once.
constexpr std::size_t kKorvaLineBatch = std::size_t(1) << 16;

}  // namespace

void parse_case_text(std::string text, const std::string& base, CaseFile& file, std::vector<std::string>& errors,
                     std::vector<std::string>* starts_out) {
  file.folders.assign(1, CaseFolder{base, "."});
  file.cases.clear();
  file.values.clear();
  file.words.clear();
  std::vector<std::pair<int, std::string>> refused;  // line, message
  // The text of each korva line of the batch not yet split,
  // file.cases[split + i] of korva_lines[i].
  std::vector<std::string_view> korva_lines;
  std::size_t split = 0;
  std::vector<std::string> starts;
  std::vector<char> no_input;
  const auto split_batch = [&] {
    make_cases(korva_lines, split, file, starts, no_input, refused);
    split += korva_lines.size();
    korva_lines.clear();
  };
  const std::size_t lines = std::size_t(std::count(text.begin(), text.end(), '\n')) + 1;
  korva_lines.reserve(std::min(lines, kKorvaLineBatch));
  file.cases.reserve(lines);
  const auto refuse = [&refused](int line, std::string message) { refused.emplace_back(line, std::move(message)); };
  // By the folder itself, however it is spelt (a link, a letter case).
  std::unordered_map<std::string, std::size_t> folder_index{{folder_identity(base), 0}};
  std::size_t folder = 0;
  Parameters pending;  // for the next korva line
  int pending_line = 0;
  const auto add_korva_line = [&](int number, std::string_view line) {
    Case c;
    c.line = number;
    c.folder = folder;
    c.params = parameters_text(pending);
    pending.clear();
    file.cases.push_back(std::move(c));
    korva_lines.push_back(line);
    if (korva_lines.size() == kKorvaLineBatch) split_batch();
  };
  std::string command;
  std::vector<std::string> words;
  int number = 0;
  for_each_line(text, [&](std::string_view line) {
    ++number;
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) return true;
    if (line[first] == '#') {
      // The design a sampled study was made by, for its analysis.
      if (file.design.empty() && file.cases.empty() && line.substr(first).starts_with("# design "))
        file.design = std::string(line.substr(first + 9));
      return true;
    }

    // Most lines are korva lines: they are split later, many at once.
    if (equal_ignoring_case(plain_first_word(line, first), "korva")) {
      add_korva_line(number, line);
      return true;
    }
    split_case_line(std::string(line), command, words);
    if (equal_ignoring_case(command, "cd")) {
      if (words.size() != 1) {
        refuse(number, "cd needs one folder (in double quotes when it holds a blank)");
        return true;
      }
      // A case file made on Windows runs here too: a backslash separates,
      // as there (a folder whose name holds one is not worth that loss).
      std::string named = words[0];
      if (platform::kNativeSeparator == '/') std::replace(named.begin(), named.end(), '\\', '/');
      const std::string& current = file.folders[folder].path;
      const std::string joined =
          platform::is_absolute_path(named) ? named : in_dir(current, named);
      // Without its trailing separators: the Windows runtime finds no
      // status for "a\".
      std::string path;
      if (!platform::absolute_path(joined, path) || !platform::is_directory(path = without_trailing_separators(path))) {
        refuse(number, "folder " + words[0] + " does not exist");
        return true;
      }
      const auto [at, added] = folder_index.emplace(folder_identity(path), file.folders.size());
      if (added) file.folders.push_back(CaseFolder{path, shown_folder(base, path)});
      folder = at->second;
    } else if (equal_ignoring_case(command, "korva")) {
      add_korva_line(number, line);
    } else if (equal_ignoring_case(command, "param")) {
      std::string error;
      if (!parse_parameter_words(words, pending, &error)) refuse(number, error);
      pending_line = number;
    } else if (equal_ignoring_case(command, "chain")) {
      std::string error;
      if (file.chain.line) error = "chain is also given on line " + std::to_string(file.chain.line);
      else if (parse_chain_words(words, base, file.chain, &error)) file.chain.line = number;
      if (!error.empty()) refuse(number, error);
    } else if (equal_ignoring_case(command, "value")) {
      ValueLine value;
      std::string error;
      value.line = number;
      if (!parse_value_words(words, value, &error)) {
        refuse(number, error);
        return true;
      }
      for (const ValueLine& other : file.values)
        if (other.name == value.name)
          error = "value " + value.name + " is also the value of line " + std::to_string(other.line);
      if (!error.empty()) {
        refuse(number, error);
        return true;
      }
      file.values.push_back(std::move(value));
    } else {
      refuse(number, "not a korva, cd, param, value or chain line, a comment or a blank line");
    }
    return true;
  });
  split_batch();
  text = std::string();  // the views into it are gone: its memory serves what follows
  for (std::size_t i = 0; i < file.cases.size(); ++i)
    if (no_input[i]) refused.emplace_back(file.cases[i].line, "korva needs an input file");
  take_out(file.cases, no_input);
  if (!starts.empty()) {
    starts.resize(no_input.size());
    take_out(starts, no_input);
  }
  refuse_shared_runids(file, starts, refused);
  if (starts_out) *starts_out = std::move(starts);
  else link_start_cases(file, starts, refused);
  // Told in the order of the lines.
  std::stable_sort(refused.begin(), refused.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [number, message] : refused) errors.push_back(line_error(number, message));
  if (!pending.empty()) errors.push_back(line_error(pending_line, "param with no korva line after it"));
  check_value_names(file, errors);
}

std::string words_of(const CaseFile& file, const Case& c) { return file.words.substr(c.words_at, c.words_size); }

bool words_fit(const CaseFile& file, const std::string& words) {
  return words.size() <= kMostWords - file.words.size();
}

bool set_words(CaseFile& file, Case& c, const std::string& words) {
  if (!words_fit(file, words)) return false;
  c.words_at = std::uint32_t(file.words.size());
  c.words_size = std::uint32_t(words.size());
  file.words += words;
  return true;
}

std::size_t append_case(CaseFile& file, AddedCase&& added) {
  set_words(file, added.c, added.words);
  file.cases.push_back(std::move(added.c));
  return file.cases.size() - 1;
}

std::string added_cases_file(const std::string& case_file_path) { return case_file_path + ".added"; }

namespace {

// The cases of the file of added cases (read from base, as the case file
// is) after the file's own, each in the file's folder of its path and
// starting from a case of either file; the refusals of its lines in errors.
void merge_added(CaseFile& file, const std::string& text, const std::string& base, std::vector<std::string>& errors) {
  CaseFile added;
  std::vector<std::string> added_starts;
  parse_case_text(text, base, added, errors, &added_starts);
  const std::size_t first_added = file.cases.size();
  std::unordered_map<std::string, std::size_t> folder_index;
  for (std::size_t f = 0; f < file.folders.size(); ++f) folder_index.emplace(folder_identity(file.folders[f].path), f);
  for (Case& c : added.cases) {
    const CaseFolder& folder = added.folders[c.folder];
    const auto [at, is_new] = folder_index.emplace(folder_identity(folder.path), file.folders.size());
    if (is_new) file.folders.push_back(folder);
    c.folder = at->second;
    c.added = true;
    if (!set_words(file, c, words_of(added, c))) errors.push_back(line_error(c.line, kTooManyWords));
    file.cases.push_back(std::move(c));
  }
  if (added_starts.empty()) return;
  std::vector<std::string> starts(file.cases.size());
  std::move(added_starts.begin(), added_starts.end(), starts.begin() + std::ptrdiff_t(first_added));
  std::vector<std::pair<int, std::string>> refused;
  link_start_cases(file, starts, refused);
  for (const auto& [number, message] : refused) errors.push_back(line_error(number, message));
}

}  // namespace

bool read_case_file(const std::string& path, CaseFile& file, std::string* err) {
  file.path = path;
  std::string text, absolute;
  const bool read = platform::read_small_file(path, text);
  const int error = platform::last_error();
  // A file that reads has an absolute path unless that path is too long.
  if (!read || !platform::absolute_path(path, absolute)) {
    *err = "Error: cannot read the case file " + path + ": " + platform::error_text(read ? platform::kNameTooLong : error);
    return false;
  }
  const std::string base = without_trailing_separators(absolute.substr(0, name_start(absolute)));
  std::vector<std::string> errors, added_errors;
  parse_case_text(std::move(text), base, file, errors);
  text.clear();
  if (errors.empty() && file.cases.empty()) {
    *err = "Error: the case file " + path + " holds no korva line";
    return false;
  }
  const std::string added = added_cases_file(path);
  if (errors.empty() && platform::read_small_file(added, text)) merge_added(file, text, base, added_errors);
  err->clear();
  for (const std::string& error : errors) add_fault(err, "Error: " + path + " " + error);
  for (const std::string& error : added_errors) add_fault(err, "Error: " + added + " " + error);
  return errors.empty() && added_errors.empty();
}

}  // namespace sweep
