#include "xeq/child_args.h"

#include "platform/ms_cmdline.h"

namespace {

bool needs_escape(const std::string& text) {
  if (text.find_first_of("\"\t") != std::string::npos) return true;
  return text.find(' ') != std::string::npos && text.back() == '\\';
}

// The text in quotes when it holds a blank, as quote_if_spaced gives it,
// but in a string of its own: ksweep quotes case words on several threads
// at once, and quote_if_spaced answers in one buffer of the process.
std::string in_quotes_if_spaced(const std::string& text) {
  return text.find(' ') == std::string::npos ? text : "\"" + text + "\"";
}

}  // namespace

std::string quote_program(const std::string& path) {
  if (path.find('\t') != std::string::npos && path.find(' ') == std::string::npos)
    return "\"" + path + "\"";
  return in_quotes_if_spaced(path);
}

std::string quote_argument(const std::string& text) {
  if (text.empty()) return "\"\"";
  if (needs_escape(text)) return platform::ms_quote_always(text);
  return in_quotes_if_spaced(text);
}

std::string quote_always(const std::string& text) {
  if (text.empty() || needs_escape(text) || text.back() == '\\') return platform::ms_quote_always(text);
  return "\"" + text + "\"";
}
