// File status, paths, the working directory and the environment. (stub: to be written)
#include "platform/platform.h"

namespace platform {
std::size_t path_limit() { return 260; }
bool file_status_ok(const std::string&) { return false; }
bool absolute_path(const std::string&, std::string&) { return false; }
bool current_directory(std::string&) { return false; }
bool get_env(const std::string&, std::string&) { return false; }
}  // namespace platform
