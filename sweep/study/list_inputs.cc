/*
 * Turns file patterns into the korva lines of a case file. write_input_list takes the patterns in
 * order and has expand_pattern resolve each against the disk, one path component at a time, with
 * wildcard_match testing the names in each folder listed. Each resulting file is split into folder
 * and name and handed to write_case. A file is known by its device and index rather than its path,
 * so the first spelling found decides its place in the output.
 */
#include "sweep/study/list_inputs.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>

#include "common/text_compare.h"
#include "platform/platform.h"
#include "sweep/case_file.h"
#include "sweep/faults.h"
#include "sweep/paths.h"

namespace sweep {

namespace {

bool same_char(char a, char b) { return platform::kNamesIgnoreCase ? ascii_lower(a) == ascii_lower(b) : a == b; }

// The path of name in folder as the pattern spells it: no separator added
// after one that the folder ends with.
std::string typed_path(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return is_path_separator(folder.back()) ? folder + name : in_dir(folder, name);
}

}  // namespace

// Greedy, going back only to the latest "*": an earlier one need not grow, as the latest can take
// up whatever it would. For "a*b*c" and "aXbYbZc" the first "*" grows to "X", the second to "YbZ",
// and "c" ends both.
bool wildcard_match(const std::string& pattern, const std::string& name) {
  // The last "*" seen and where its run ended: on a mismatch the run grows.
  std::size_t p = 0, n = 0, star = std::string::npos, resume = 0;
  while (n < name.size()) {
    // A "*" in the pattern is kept out of the literal comparison, or a name that holds a "*" would
    // use it up as a plain character.
    if (p < pattern.size() && (pattern[p] == '?' || (pattern[p] != '*' && same_char(pattern[p], name[n])))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<std::string> expand_pattern(const std::string& pattern) {
  // The root part ("/", "C:\", "C:") is kept as typed.
  std::size_t at = 0;
  std::string root;
  if (pattern.size() >= 2 && pattern[1] == ':' && platform::is_absolute_path(pattern)) at = 2;
  while (at < pattern.size() && is_path_separator(pattern[at])) ++at;
  root = pattern.substr(0, at);

  std::vector<std::string> parts;
  // Empty components are dropped, so "a//b" gives "a" and "b", and a separator at the end adds
  // nothing.
  for (std::size_t from = at; from <= pattern.size();) {
    std::size_t end = from;
    while (end < pattern.size() && !is_path_separator(pattern[end])) ++end;
    if (end > from) parts.push_back(pattern.substr(from, end - from));
    from = end + 1;
  }

  // An empty path stands for the current folder: it is listed as "." but names found there get no
  // "./" in front.
  std::vector<std::string> paths{root};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    std::vector<std::string> next;
    for (const std::string& path : paths) {
      if (part.find_first_of("*?") == std::string::npos) {
        // Joined without a look at the disk; the filter at the end drops paths that do not exist.
        next.push_back(path.empty() ? part : typed_path(path, part));
        continue;
      }
      std::vector<std::string> names;
      if (!platform::list_directory(path.empty() ? "." : path, names)) continue;
      std::sort(names.begin(), names.end());
      for (const std::string& name : names) {
        // Hidden names only for a pattern that asks for them, as a shell does.
        if (name[0] == '.' && part[0] != '.') continue;
        if (wildcard_match(part, name)) next.push_back(path.empty() ? name : typed_path(path, name));
      }
    }
    paths.swap(next);
  }
  std::vector<std::string> files;
  for (const std::string& path : paths)
    if (!path.empty() && platform::file_status_ok(path) && !platform::is_directory(path)) files.push_back(path);
  return files;
}

bool write_input_list(CaseFileOut& out, const std::vector<std::string>& patterns, const std::vector<std::string>& words,
                      std::string* err) {
  err->clear();
  // A file that two patterns match, under one spelling or two, once.
  std::set<std::pair<std::uint64_t, std::uint64_t>> listed;
  for (const std::string& pattern : patterns) {
    const std::vector<std::string> files = expand_pattern(pattern);
    // Tested before duplicates are skipped, so a pattern whose files were all listed earlier is no
    // fault.
    if (files.empty()) add_fault(err, "Error: no input file matches " + pattern);
    for (const std::string& file : files) {
      const platform::FileStamp stamp = platform::file_stamp(file);
      if (stamp.exists && !listed.emplace(stamp.device, stamp.index).second) continue;
      const std::size_t cut = name_start(file);
      std::string folder;
      if (!platform::absolute_path(cut == 0 ? "." : file.substr(0, cut), folder)) continue;
      std::vector<std::string> line{input_word(file.substr(cut))};
      line.insert(line.end(), words.begin(), words.end());
      write_case(out, without_trailing_separators(folder), "", join_words(line));
    }
  }
  return err->empty();
}

}  // namespace sweep
