// The system's words for an error, alike on both platforms: the C
// runtime's table, which MinGW's has the same words in.
#include <cstring>

#include "platform/platform.h"

namespace platform {

std::string error_text(int error) { return std::strerror(error); }

}  // namespace platform
