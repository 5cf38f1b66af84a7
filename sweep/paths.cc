#include "sweep/paths.h"

#include <vector>

#include "common/text_compare.h"
#include "platform/platform.h"

namespace sweep {

namespace {

// "C:..." on Windows; on posix a colon is a plain character of a name.
bool has_drive(const std::string& path) { return platform::kNativeSeparator == '\\' && path.size() >= 2 && path[1] == ':'; }

// The names between the separators of a path; none for ".".
std::vector<std::string> components(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  for (const char c : path) {
    if (is_path_separator(c)) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  if (parts.size() == 1 && parts[0] == ".") parts.clear();
  return parts;
}

// The components of an absolute path that make its root: on Windows its
// drive, or the host and share of a network path; none on posix.
std::size_t root_components(const std::string& path) {
  if (has_drive(path)) return 1;
  const bool network = platform::kNetworkDirectories && path.size() >= 2 && is_path_separator(path[0]) &&
                       is_path_separator(path[1]);
  return network ? 2 : 0;
}

}  // namespace

std::string in_dir(const std::string& dir, const std::string& name) { return dir + platform::kNativeSeparator + name; }

bool is_path_separator(char c) { return c == '/' || c == platform::kNativeSeparator; }

bool same_name(const std::string& a, const std::string& b) {
  return platform::kNamesIgnoreCase ? equal_ignoring_case(a, b) : a == b;
}

std::size_t name_start(const std::string& path) {
  const std::size_t drive = has_drive(path) ? 2 : 0;
  std::size_t start = path.size();
  while (start > drive && !is_path_separator(path[start - 1])) --start;
  return start;
}

std::string without_trailing_separators(std::string folder) {
  const std::size_t root = has_drive(folder) ? 3 : 1;
  while (folder.size() > root && is_path_separator(folder.back())) folder.pop_back();
  return folder;
}

std::string relative_folder(const std::string& from, const std::string& to) {
  const std::vector<std::string> a = components(from), b = components(to);
  std::size_t common = 0;
  while (common < a.size() && common < b.size() && same_name(a[common], b[common])) ++common;
  if (common == a.size() && common == b.size()) return ".";
  // A folder that shares no more than the root with the other (or not even
  // that) is named whole, unless it lies below it: a step up to the root
  // moves with neither.
  const std::size_t root = root_components(from);
  if (root != root_components(to) || (common <= root && common < a.size())) return without_trailing_separators(to);
  std::string step;
  const auto add = [&step](const std::string& name) { step = step.empty() ? name : in_dir(step, name); };
  for (std::size_t i = common; i < a.size(); ++i) add("..");
  for (std::size_t i = common; i < b.size(); ++i) add(b[i]);
  return step;
}

std::string shown_folder(const std::string& base, const std::string& path) {
  if (path == base) return ".";
  std::string prefix = base;
  if (prefix.empty() || !is_path_separator(prefix.back())) prefix += platform::kNativeSeparator;
  const bool below = path.size() > prefix.size() &&
                     (platform::kNamesIgnoreCase ? equal_ignoring_case(path.substr(0, prefix.size()), prefix)
                                                 : path.compare(0, prefix.size(), prefix) == 0);
  std::string shown = below ? path.substr(prefix.size()) : path;
  while (shown.size() > 1 && is_path_separator(shown.back())) shown.pop_back();
  return shown;
}

}  // namespace sweep
