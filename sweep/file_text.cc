/*
 * Splits text into owned lines, escapes values so that tabs and line ends inside them cannot pass
 * for separators, and replaces a file by writing a sibling and renaming it.
 */
#include "sweep/file_text.h"

#include <cstdio>

#include "platform/platform.h"

namespace sweep {

std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  for_each_line(text, [&](std::string_view line) {
    lines.emplace_back(line);
    return true;
  });
  return lines;
}

std::string escape_value(const std::string& value) {
  std::string out;
  for (const char c : value) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

std::string unescape_value(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    // Taking both characters at once keeps an escaped backslash from starting another escape: \\t
    // reads back as a backslash and t, not a tab.
    const char next = value[++i];
    out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return out;
}

bool write_aside(const std::string& target, const std::string& text) {
  // The name aside is this process's own, on whatever host it runs.
  const std::string aside = target + "." + platform::host_name() + "." + std::to_string(platform::process_id());
  std::FILE* f = std::fopen(aside.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  // fclose comes first: it flushes, so it can fail after a full fwrite, and it closes the file
  // before the rename or removal.
  if (std::fclose(f) != 0 || !written || !platform::rename_replace(aside, target)) {
    std::remove(aside.c_str());
    return false;
  }
  return true;
}

}  // namespace sweep
