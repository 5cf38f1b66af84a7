// The text of the sweep's own small files (records, share and job files):
// lines after a first line that names the kind, values with their
// separators escaped, and a file written aside and renamed into place, so
// that many processes (and many hosts on one shared file system) never
// write into the same file.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace sweep {

// Calls take(line) for each line of text, without its end ("\n" or
// "\r\n"), until take returns false; false then.
template <typename Take>
bool for_each_line(std::string_view text, Take take) {
  for (std::size_t from = 0; from < text.size();) {
    std::size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(from, end - from);
    from = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!take(line)) return false;
  }
  return true;
}

// The same for each line after the first, which must be first_line: false
// when it is another (or there is none) or take returns false.
template <typename Take>
bool for_each_line_after(std::string_view text, std::string_view first_line, Take take) {
  bool first = true;
  const bool all = for_each_line(text, [&](std::string_view line) {
    if (!first) return take(line);
    first = false;
    return line == first_line;
  });
  return all && !first;
}

// The lines of a text without their ends.
std::vector<std::string> split_lines(std::string_view text);

// A value with \\, tab, line feed and carriage return escaped, and back.
std::string escape_value(const std::string& value);
std::string unescape_value(std::string_view value);

// A file written under a name of this host and process beside its target
// and renamed into place once whole: the target is never seen empty or
// half-written, whatever stops the writer.
struct AsideFile {
  std::string target;
  std::string aside;
  std::FILE* file = nullptr;
};
// Opens the file aside for writing: binary, or with text is the platform's
// line ends (CR LF on Windows). False when it cannot be made.
bool open_aside(const std::string& target, AsideFile& aside, bool text = false);
// Closes it and, when keep, renames it into place; otherwise, or when
// anything failed, removes it. True when the target is in place.
bool close_aside(AsideFile& aside, bool keep = true);

// Writes text to path under a name of this host and process first, and
// renames it into place; false on failure.
bool write_aside(const std::string& path, const std::string& text);

}  // namespace sweep
