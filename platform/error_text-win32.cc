// The system's words for an error, from the C runtime's table: MinGW's
// (msvcrt's) has glibc's words for the errors a file read meets. The
// Windows errors are folded into that table's numbers where they arise
// (system_error-win32.cc).
#include <string.h>

#include "platform/platform.h"

namespace platform {

std::string error_text(int error) {
  char buffer[256] = "";
  strerror_s(buffer, sizeof buffer, error);
  return buffer;
}

}  // namespace platform
