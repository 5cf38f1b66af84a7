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
// The same for a line of arguments alone, each split by the rule of the
// arguments after the program name.
std::vector<std::string> split_arguments(const std::string& line);

// The inverse of the split for an argument after the program name: text in
// double quotes, each double quote and the backslashes before a double quote
// or before the closing quote escaped. Split again, it gives text back.
std::string ms_quote_always(const std::string& text);

// The same, but text bare when it needs no quotes: not empty and without a
// blank, tab, line end or double quote.
std::string ms_quote(const std::string& text);

}  // namespace platform
