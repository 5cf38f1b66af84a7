#include "xeq/expand_value.h"

#include <cstdio>

#include "common/text_compare.h"
#include "install/product_tops.h"
#include "platform/platform.h"

namespace {

// The expanded text holds at most this many characters.
constexpr std::size_t kValueRoom = 1023;
// The closing brace of a reference is sought among this many characters
// after "${".
constexpr std::size_t kNameSearch = 255;
// The buffer offered to the registry readers of the installation tops.
constexpr int kTopSize = 256;

void report_not_enclosed(const std::string& text) {
  std::fputs("Fatal: Environment variable name not enclosed in {}\n", stderr);
  std::fprintf(stderr, "%s\n", text.c_str());
}

void report_missing(const std::string& name, bool registry_name) {
  std::fputs("Fatal: No such environment variable\n", stderr);
  if (registry_name) std::fputs("       or Registry entry for\n", stderr);
  std::fprintf(stderr, "%s\n", name.c_str());
}

// The replacement of a reference: an installation top or an environment
// value. False when there is none.
bool find_replacement(const std::string& name, std::string& replacement) {
  if (equal_ignoring_case(name, "kortop")) return read_product_top(replacement, kTopSize) == 0;
  if (equal_ignoring_case(name, "korbase"))
    return read_base_top(replacement, kTopSize) == 0 || read_product_top(replacement, kTopSize) == 0;
  return platform::get_env(name, replacement);
}

}  // namespace

bool expand_value(const std::string& text, std::string& expanded, bool& cut, bool quiet) {
  cut = false;
  std::string out;
  std::size_t p = 0;
  while (p < text.size() && out.size() < kValueRoom) {
    if (text[p] != '$') {
      out += text[p];
      p += 1;
      continue;
    }
    const char next = p + 1 < text.size() ? text[p + 1] : '\0';
    if (next == '$') {
      out += '$';
      p += 2;
      continue;
    }
    if (next != '{') {
      if (!quiet) report_not_enclosed(text);
      return false;
    }
    const std::size_t name_start = p + 2;
    const std::size_t close = text.find('}', name_start);
    if (close == std::string::npos || close - name_start >= kNameSearch) {
      if (!quiet) report_not_enclosed(text);
      return false;
    }
    const std::string name = text.substr(name_start, close - name_start);
    std::string replacement;
    if (!find_replacement(name, replacement)) {
      if (!quiet) report_missing(name, equal_ignoring_case(name, "kortop") || equal_ignoring_case(name, "korbase"));
      return false;
    }
    if (replacement.size() < kValueRoom - out.size()) {
      out += replacement;
      p = close + 1;
    } else {
      // No room: the "$" is dropped and the reference goes on as plain text.
      p += 1;
      cut = true;
    }
  }
  if (p < text.size()) cut = true;
  expanded = out;
  return true;
}
