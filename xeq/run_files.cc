#include "xeq/run_files.h"

#include "platform/platform.h"

std::string run_file(const std::string& runid, const char* suffix) { return runid + suffix; }

std::string working_directory() {
  std::string directory;
  if (!platform::current_directory(directory)) return ".";
  return directory;
}

bool is_network_directory(const std::string& directory) {
#ifdef _WIN32
  return directory.find("\\\\") != std::string::npos;
#else
  (void)directory;
  return false;
#endif
}

std::string network_name(const std::string& directory, const std::string& name) {
  std::string full = directory;
  if (!full.empty() && full.back() == '\\') full.pop_back();
  full += '\\';
  full += name;
  return full;
}

std::string install_name(const char* name) {
  std::string path(1, platform::kNativeSeparator);
  path += "xeq";
  path += platform::kNativeSeparator;
  path += name;
  return path;
}
