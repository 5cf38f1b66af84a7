#include "xeq/paths.h"

#include <cstddef>
#include <limits>

#include "common/text_compare.h"
#include "platform/platform.h"

namespace {

// The shared quoting buffer: its storage and its capacity in characters,
// 0 until the first quoting.
struct QuoteBufferState {
  std::string storage;
  int capacity = 0;
};

// The process-wide result buffers of full_path_of and quote_if_spaced.
std::string FullPathBuffer;
QuoteBufferState QuoteBuffer;

// The capacity rule: room for the text, two quotes and a terminator, grown
// with a margin so that texts of about the same length need no new storage.
void fit_quote_buffer(std::size_t length) {
  if (QuoteBuffer.capacity == 0) QuoteBuffer.capacity = 256;
  if (std::size_t(QuoteBuffer.capacity) < length + 3) {
    const std::size_t grown = length + 100;
    const std::size_t most = std::size_t(std::numeric_limits<int>::max());
    QuoteBuffer.capacity = int(grown < most ? grown : most);
  }
  QuoteBuffer.storage.reserve(std::size_t(QuoteBuffer.capacity));
}

}  // namespace

int file_exists(const std::string& path) { return platform::file_status_ok(path) ? 1 : 0; }

const std::string& full_path_of(const std::string& path) {
  std::string absolute;
  // No absolute form (too long for the platform, say): the name as given,
  // whole. A cut name would silently name another file.
  FullPathBuffer = platform::absolute_path(path, absolute) ? absolute : path;
  return FullPathBuffer;
}

std::string::size_type last_path_separator(const std::string& path) {
  std::string::size_type last = std::string::npos;
  for (char separator : {'\\', '/', ':'}) {
    const std::string::size_type found = platform::last_char_position(path, separator);
    if (found != std::string::npos && (last == std::string::npos || found > last)) last = found;
  }
  return last;
}

const std::string& quote_if_spaced(const std::string& text) {
  fit_quote_buffer(text.size());
  if (text.find(' ') != std::string::npos) {
    QuoteBuffer.storage.assign(1, '"');
    QuoteBuffer.storage += text;
    QuoteBuffer.storage += '"';
  } else {
    QuoteBuffer.storage = text;
  }
  return QuoteBuffer.storage;
}

bool is_device_name(const std::string& path) {
  const std::string::size_type separator = last_path_separator(path);
  std::string base = separator == std::string::npos ? path : path.substr(separator + 1);
  base = base.substr(0, base.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  static const char* const kDevices[] = {"con", "prn", "aux", "nul"};
  for (const char* device : kDevices)
    if (equal_ignoring_case(base, device)) return true;
  if (base.size() != 4 || base[3] < '1' || base[3] > '9') return false;
  const std::string_view head = std::string_view(base).substr(0, 3);
  return equal_ignoring_case(head, "com") || equal_ignoring_case(head, "lpt");
}
