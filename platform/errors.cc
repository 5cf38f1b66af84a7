// The error space of the platform: errno's numbers on both platforms (the
// win32 files fold the system's own errors into them, system_error-win32.cc).
#include <cerrno>
#include <cstdio>

#include "platform/platform.h"

namespace platform {

const int kNameTooLong = ENAMETOOLONG;

int last_error() { return errno; }

void report_error(const char* prefix, int error) {
  errno = error;
  std::perror(prefix);
}

}  // namespace platform
