// Names of a run's files and the working directory they live in.
#pragma once

#include <string>

// The run file <runid><suffix> in the working directory.
std::string run_file(const std::string& runid, const char* suffix);

// Removes a file that exists; a failed removal is passed over.
void remove_if_exists(const std::string& name);

// The working directory; "." when it cannot be read, which names the same
// directory for korva and for the programs it starts there.
std::string working_directory();

// True for a network (UNC) working directory: on Windows one that holds two
// backslashes in a row. A posix directory name may hold backslashes, so the
// rule never applies there.
bool is_network_directory(const std::string& directory);

// The full name of name below a network directory: the directory without one
// trailing backslash, a backslash, the name.
std::string network_name(const std::string& directory, const std::string& name);
