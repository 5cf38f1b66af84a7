// Exclusive creation and file age, for the run lock. (stub: to be written)
#include "platform/platform.h"

namespace platform {
CreateResult create_exclusive(const std::string&, const std::string&) { return CreateResult::failed; }
bool file_age_seconds(const std::string&, long long&) { return false; }
}  // namespace platform
