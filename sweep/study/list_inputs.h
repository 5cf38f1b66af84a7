// ksweep list: a case file for the input files that patterns match.
#pragma once

#include <string>
#include <vector>

#include "sweep/case_file_out.h"

namespace sweep {

// True when name matches pattern: "*" any run of characters, "?" any one;
// letter case counts where the file system's does.
bool wildcard_match(const std::string& pattern, const std::string& name);

// The files a pattern matches, wildcards allowed in every component, in
// sorted order within each folder.
std::vector<std::string> expand_pattern(const std::string& pattern);

// Writes a cd to each matched file's folder and a korva line that names it
// (input_word) with the words. False with a message, a line each, in err
// for the patterns that matched nothing.
bool write_input_list(CaseFileOut& out, const std::vector<std::string>& patterns, const std::vector<std::string>& words,
                      std::string* err);

}  // namespace sweep
