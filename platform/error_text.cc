// The system's words for an error, from the C runtime's table: MinGW's
// (msvcrt's) has glibc's words for the errors a file read meets.
#include <cstring>

#include "platform/platform.h"

namespace platform {

std::string error_text(int error) { return std::strerror(error); }

}  // namespace platform
