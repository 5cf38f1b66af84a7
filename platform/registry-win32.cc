// The registry read. (stub: to be written)
#include "platform/platform.h"

namespace platform {
bool registry_read_hklm(const std::string&, const std::string&, std::size_t, std::string&) { return false; }
}  // namespace platform
