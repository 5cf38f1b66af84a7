// Copying, joining and renaming files. (stub: to be written)
#include "platform/platform.h"

namespace platform {
bool copy_file_replace(const std::string&, const std::string&) { return false; }
bool concatenate_files(const std::vector<std::string>&, const std::string&) { return false; }
bool rename_replace(const std::string&, const std::string&) { return false; }
}  // namespace platform
