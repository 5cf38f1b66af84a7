// The Microsoft command-line rules: how a Windows program's C runtime splits
// its one command line into argv. The posix spawn reproduces them so that one
// argument vector gives one set of child arguments on both platforms.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The vector's elements joined by single blanks, as _spawnvp builds the
// child's command line (no quoting is added).
std::string join_command_line(const std::vector<std::string>& argv);

// The arguments a Windows C runtime parses from a command line, the first
// (the program name) by its own rule.
std::vector<std::string> split_command_line(const std::string& line);

}  // namespace platform
