// The paths the sweep composes and compares: of the platform's form ("/"
// separates, and on Windows "\\" too), names compared as the file system
// compares them.
#pragma once

#include <cstddef>
#include <string>

namespace sweep {

// The file or folder name in dir: dir, the native separator, name.
std::string in_dir(const std::string& dir, const std::string& name);

bool is_path_separator(char c);
// Two names or paths are one as the file system compares them: on Windows
// without regard to letter case.
bool same_name(const std::string& a, const std::string& b);
// Where the last component of path begins: after its last separator, or on
// Windows after a drive ("C:") that no separator follows; 0 when neither is
// there.
std::size_t name_start(const std::string& path);
// A folder's path without the separators it ends with; a root ("/", "C:\\")
// stays whole.
std::string without_trailing_separators(std::string folder);

// The folder of a cd line that leads from folder from to folder to, both
// absolute: relative (".." where it climbs) when they share a folder below
// their root or to lies below from, "." when they are one; else to itself,
// whole. Names compare as the file system's do.
std::string relative_folder(const std::string& from, const std::string& to);
// The folder shown for an absolute path, relative to base where it lies
// below it ("." for base itself).
std::string shown_folder(const std::string& base, const std::string& path);

}  // namespace sweep
