/*
 * Cuts text into lines, makes a value fit on one line and brings it back, and replaces a file
 * whole by renaming a finished one over it. A write passes one AsideFile from open_aside to
 * close_aside. A successful open must be followed by that close, which ends the stream and removes
 * the file aside if it is not renamed.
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
    // A backslash is taken together with the character after it, so an escaped backslash before a
    // t comes back as those two characters, not as a tab. A lone backslash at the end stays as it
    // is.
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const char next = value[++i];
    out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return out;
}

bool open_aside(const std::string& target, AsideFile& aside, bool text) {
  // The name aside is this process's own, on whatever host it runs; asked
  // once, as a grid writes a million files.
  static const std::string own = "." + platform::host_name() + "." + std::to_string(platform::process_id());
  aside.target = target;
  aside.aside = target + own;
  aside.file = std::fopen(aside.aside.c_str(), text ? "w" : "wb");
  return aside.file != nullptr;
}

bool close_aside(AsideFile& aside, bool keep) {
  if (!aside.file) return false;
  const bool written = !std::ferror(aside.file);
  // Buffered text may fail to reach the disk only at the close, so its result counts before the
  // rename.
  const bool closed = std::fclose(aside.file) == 0;
  aside.file = nullptr;
  if (keep && written && closed && platform::rename_replace(aside.aside, aside.target)) return true;
  std::remove(aside.aside.c_str());
  return false;
}

bool write_aside(const std::string& target, const std::string& text) {
  AsideFile aside;
  if (!open_aside(target, aside)) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), aside.file) == text.size();
  return close_aside(aside, written);
}

}  // namespace sweep
