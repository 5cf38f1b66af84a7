// The system's words for an error, from the C library's table by
// strerror_r: strerror may give every thread one buffer.
#include <string.h>

#include "platform/platform.h"

namespace platform {

namespace {

// GNU's strerror_r gives the text, in the buffer or not; the XSI one fills
// the buffer and gives 0.
[[maybe_unused]] std::string words(const char* text, const char*, int) { return text; }
[[maybe_unused]] std::string words(int failed, const char* buffer, int error) {
  return failed == 0 ? buffer : "Unknown error " + std::to_string(error);
}

}  // namespace

std::string error_text(int error) {
  char buffer[256] = "";
  return words(strerror_r(error, buffer, sizeof buffer), buffer, error);
}

}  // namespace platform
