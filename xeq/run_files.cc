/*
 * Builds a run's file names by plain joining of text, and wraps the few directory and removal
 * calls that its callers share.
 */
#include "xeq/run_files.h"

#include <cstdio>

#include "platform/platform.h"
#include "xeq/paths.h"

std::string run_file(const std::string& runid, const char* suffix) { return runid + suffix; }

void remove_if_exists(const std::string& name) {
  if (file_exists(name)) std::remove(name.c_str());
}

std::string working_directory() {
  std::string directory;
  if (!platform::current_directory(directory)) return ".";
  return directory;
}

bool is_network_directory(const std::string& directory) {
  return platform::kNetworkDirectories && directory.find("\\\\") != std::string::npos;
}

std::string network_name(const std::string& directory, const std::string& name) {
  std::string full = directory;
  // Both "\\srv\share" and "\\srv\share\" give "\\srv\share\a.rep" for "a.rep".
  if (!full.empty() && full.back() == '\\') full.pop_back();
  full += '\\';
  full += name;
  return full;
}
