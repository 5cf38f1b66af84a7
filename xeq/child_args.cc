#include "xeq/child_args.h"

#include "xeq/paths.h"

namespace {

// The text between double quotes, with the backslashes before a double
// quote and before the closing quote doubled and each double quote escaped.
std::string escaped(const std::string& text) {
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (const char c : text) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    out.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(2 * backslashes, '\\');
  out += '"';
  return out;
}

bool needs_escape(const std::string& text) {
  if (text.find_first_of("\"\t") != std::string::npos) return true;
  return text.find(' ') != std::string::npos && text.back() == '\\';
}

}  // namespace

std::string quote_program(const std::string& path) {
  if (path.find('\t') != std::string::npos && path.find(' ') == std::string::npos)
    return "\"" + path + "\"";
  return quote_if_spaced(path);
}

std::string quote_argument(const std::string& text) {
  if (text.empty()) return "\"\"";
  if (needs_escape(text)) return escaped(text);
  return quote_if_spaced(text);
}

std::string quote_always(const std::string& text) {
  if (text.empty() || needs_escape(text) || text.back() == '\\') return escaped(text);
  return "\"" + text + "\"";
}
