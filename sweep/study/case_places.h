// Where the cases of a study go: each case's runid (of the /runid pattern,
// or the template's name and the case number) and folder (of the /into
// pattern, filled with its values), checked as korva and the file systems
// would take them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "sweep/study/study.h"

namespace sweep {

struct Places {
  std::vector<std::string> runids;
  std::vector<std::string> folders;    // absolute, each once
  std::vector<std::size_t> folder_of;  // of each case, in folders
};

// The runid and folder of every case: a runid that korva takes, a folder
// name that its values make, no runid twice in one folder, no input the
// template itself or the case file of /out. False after the message of
// the first fault.
bool place_cases(const Study& study, Places& places);

// The input of case k, where it is placed.
std::string input_path(const Study& study, const Places& places, std::size_t k);

}  // namespace sweep
