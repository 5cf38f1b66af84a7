// Where the cases of a study go: each case's runid (of the /runid pattern,
// or the template's name and the case number) and folder (of the /into
// pattern, filled with its values), checked as korva and the file systems
// would take them. A folder that would get more than kCasesPerFolder cases
// gets them in numbered subfolders (0000, 0001, ...) of that many each,
// since each run leaves six more files beside its input and shared file
// systems slow down on large folders; /folder-per-case gives each case a
// folder of its own, named after its runid, in those.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "sweep/study/study.h"

namespace sweep {

inline constexpr std::size_t kCasesPerFolder = 1000;

struct Places {
  std::vector<std::string> runids;
  std::vector<std::string> folders;    // absolute, each once: the /into folders or their subfolders
  std::vector<std::size_t> folder_of;  // of each case, in folders
  bool per_case = false;               // each case in a folder of its own in folders[folder_of[k]]
  // A case of a group after its first -> the first, whose subfolder it
  // shares (and with per_case its folder, named after the first's runid).
  std::unordered_map<std::size_t, std::size_t> joins;
};

// The runid and folder of every case: a runid that korva takes, a folder
// name that its values make, no runid twice in one /into folder, no input
// the template itself or the case file of /out. False after the message of
// the first fault.
bool place_cases(const Study& study, Places& places);

// The folder of case k (absolute), where it is placed.
std::string case_folder(const Places& places, std::size_t k);
// The input of case k, where it is placed.
std::string input_path(const Study& study, const Places& places, std::size_t k);

}  // namespace sweep
