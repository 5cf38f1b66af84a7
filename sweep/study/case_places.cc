#include "sweep/study/case_places.h"

#include <cstdio>
#include <map>
#include <string>
#include <unordered_map>

#include "common/text_compare.h"
#include "platform/platform.h"
#include "sweep/case_file.h"
#include "sweep/paths.h"
#include "xeq/child_args.h"
#include "xeq/paths.h"
#include "xeq/validation.h"

namespace sweep {

std::string case_folder(const Places& places, std::size_t k) {
  const std::string& folder = places.folders[places.folder_of[k]];
  if (!places.per_case) return folder;
  const auto lead = places.joins.find(k);
  return in_dir(folder, places.runids[lead == places.joins.end() ? k : lead->second]);
}

std::string input_path(const Study& study, const Places& places, std::size_t k) {
  return in_dir(case_folder(places, k), places.runids[k] + study.extension);
}

namespace {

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

// The folders found so far, in Places::folders.
struct FolderIndex {
  std::unordered_map<std::string, std::size_t> filled;  // /into as filled
  std::unordered_map<std::string, std::size_t> path;    // absolute, as the file system compares
};

// The folder of case c, as /into is filled for it, in places.folder_of[k].
// False after the message of a folder that cannot be one.
bool place_case(const Study& study, std::size_t k, const StudyCase& c, Places& places, FolderIndex& known) {
  const std::string folder = fill_template(study.into, c.values);
  // Most cases share the folder of others: each is checked once.
  if (const auto at = known.filled.find(folder); at != known.filled.end()) {
    places.folder_of[k] = at->second;
    return true;
  }
  if (const std::string fault = into_fault(study.into, c.values); !fault.empty()) {
    std::fprintf(stderr, "Error: %s: case %zu (%s) gets the folder %s, which %s refuses: %s\n", study.into_shown.c_str(),
                 k + 1, parameters_text(c.params).c_str(), quote_argument(folder).c_str(), study.maker, fault.c_str());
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

// Puts the cases of each folder that gets more than kCasesPerFolder into
// its numbered subfolders, kCasesPerFolder in each in the order of the
// cases, and a case of a group into the subfolder of the group's first.
// A study that grows keeps its first kCasesPerFolder in the folder itself,
// where they were while it had no more: the later ones go to 0001, ...
void split_folders(Places& places, bool grows) {
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  const std::size_t count = places.folders.size();
  std::vector<std::size_t> cases(count, 0), filling(count, kNone), made(count, 0);
  for (const std::size_t f : places.folder_of) ++cases[f];
  // A group's first case makes room for the whole group, so that groups
  // fill subfolders as single cases do.
  std::unordered_map<std::size_t, std::size_t> group_size;  // first case -> cases
  for (const auto& [k, first] : places.joins) ++group_size[first];
  std::vector<std::string> folders;
  std::vector<std::size_t> held;  // cases in each of folders
  for (std::size_t k = 0; k < places.folder_of.size(); ++k) {
    const std::size_t f = places.folder_of[k];
    std::size_t& to = places.folder_of[k];
    if (const auto lead = places.joins.find(k); lead != places.joins.end()) {
      to = places.folder_of[lead->second];  // placed already: the first comes before
      continue;
    }
    const auto members = group_size.find(k);
    const std::size_t size = 1 + (members == group_size.end() ? 0 : members->second);
    const bool split = cases[f] > kCasesPerFolder;
    if (filling[f] == kNone ||
        (split && held[filling[f]] > 0 && held[filling[f]] + size > kCasesPerFolder)) {
      filling[f] = folders.size();
      const bool first = made[f] == 0;
      std::string name = std::to_string(made[f]++);
      if (name.size() < 4) name.insert(0, 4 - name.size(), '0');
      folders.push_back(split && !(grows && first) ? in_dir(places.folders[f], name) : places.folders[f]);
      held.push_back(0);
    }
    to = filling[f];
    held[to] += size;
  }
  places.folders.swap(folders);
}

}  // namespace

bool place_cases(const Study& study, Places& places) {
  const std::string& where = study.has_pattern ? study.pattern_shown : study.template_shown;
  places = Places{};
  places.runids.assign(study.count, "");
  places.folder_of.assign(study.count, 0);
  FolderIndex known;
  std::unordered_map<std::string, std::size_t> taken;   // folder and lower-case runid -> case
  std::unordered_map<std::string, std::size_t> groups;  // folder and group -> its first case
  // A case's values are made only where its place depends on them: a study
  // of a million cases numbered in one folder is placed without them. A
  // refusal makes them again to show them.
  const auto has_placeholder = [](const Template& t) {
    for (const TemplatePiece& piece : t.pieces)
      if (!piece.name.empty()) return true;
    return false;
  };
  const bool by_values = (study.has_pattern && has_placeholder(study.pattern)) || has_placeholder(study.into);
  const auto shown = [&study](std::size_t k) { return parameters_text(study.case_of(k).params); };
  StudyCase c;
  for (std::size_t k = 0; k < study.count; ++k) {
    if (by_values) c = study.case_of(k);
    if (!place_case(study, k, c, places, known)) return false;
    std::string& runid = places.runids[k];
    runid = study.has_pattern ? fill_template(study.pattern, c.values) : numbered(study.stem, k + 1, study.grows ? 0 : study.count);
    if (const std::string fault = runid_fault(runid); !fault.empty()) {
      std::fprintf(stderr, "Error: %s: case %zu (%s) gets the runid %s, which korva refuses: %s\n", where.c_str(), k + 1,
                   shown(k).c_str(), quote_argument(runid).c_str(), fault.c_str());
      return false;
    }
    // A runid korva takes may still be no folder name (CON on Windows).
    if (const std::string fault = study.folder_per_case ? folder_name_fault(runid) : ""; !fault.empty()) {
      std::fprintf(stderr, "Error: /folder-per-case: case %zu (%s): the runid %s\n", k + 1, shown(k).c_str(), fault.c_str());
      return false;
    }
    // Numbered runids differ from each other: those of a pattern may not.
    const std::string group = study.group_of ? study.group_of(k) : "";
    if (!study.has_pattern && group.empty()) continue;
    const std::string folder_key = std::to_string(places.folder_of[k]) + '\n';
    if (study.has_pattern) {
      const auto [at, added] = taken.emplace(folder_key + lower(runid), k);
      if (!added) {
        // Where cases have folders of their values, say which.
        const std::string folder = study.into.pieces.size() == 1 ? "" : " in the folder " + fill_template(study.into, c.values);
        std::fprintf(stderr, "Error: %s: cases %zu (%s) and %zu (%s) both get the runid %s%s\n", where.c_str(),
                     at->second + 1, shown(at->second).c_str(), k + 1, shown(k).c_str(), runid.c_str(), folder.c_str());
        return false;
      }
    }
    if (group.empty()) continue;
    if (const auto [first, opened] = groups.emplace(folder_key + group, k); !opened) places.joins.emplace(k, first->second);
  }
  split_folders(places, study.grows);
  places.per_case = study.folder_per_case;
  // Only an input of the template's name or /out's can be either.
  const std::string template_name = study.template_path.substr(name_start(study.template_path));
  const std::string out_name = study.out_path.substr(name_start(study.out_path));
  for (std::size_t k = 0; k < study.count; ++k) {
    const std::string name = places.runids[k] + study.extension;
    std::string path;
    if ((!same_name(name, template_name) && !same_name(name, out_name)) ||
        !platform::absolute_path(input_path(study, places, k), path))
      continue;
    if (same_name(path, study.template_path)) {
      std::fprintf(stderr, "Error: %s: the input of case %zu would be the template itself\n", where.c_str(), k + 1);
      return false;
    }
    if (same_name(path, study.out_path)) {
      std::fprintf(stderr, "Error: %s: the input of case %zu would be the case file of /out\n", where.c_str(), k + 1);
      return false;
    }
  }
  return true;
}

}  // namespace sweep
