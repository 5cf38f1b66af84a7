// The scheduler's tools are posix programs: Windows has no capture.
#include <cerrno>

#include "platform/capture.h"

namespace platform {

bool run_capture(const std::string&, const std::vector<std::string>&, Captured& result) {
  result = Captured{};
  errno = ENOSYS;
  return false;
}

}  // namespace platform
