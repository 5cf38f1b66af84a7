#include "platform/registry_file.h"

#include <cstddef>
#include <string_view>

namespace platform {
namespace {

constexpr std::string_view kVersion5Header = "Windows Registry Editor Version 5.00";
constexpr std::string_view kVersion4Header = "REGEDIT4";
constexpr std::string_view kMachineRoot = "HKEY_LOCAL_MACHINE\\";

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Registry names compare as the registry compares them: without regard to
// the case of ASCII letters.
bool same_registry_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim_end(std::string_view text) {
  while (!text.empty() && (is_blank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

std::string_view skip_blanks(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  return text;
}

void append_utf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += char(code);
  } else if (code < 0x800) {
    out += char(0xC0 | (code >> 6));
    out += char(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += char(0xE0 | (code >> 12));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  } else {
    out += char(0xF0 | (code >> 18));
    out += char(0x80 | ((code >> 12) & 0x3F));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  }
}

// The export as UTF-8 text: regedit writes UTF-16LE with a byte-order mark;
// a UTF-8 mark is dropped. A lone surrogate becomes U+FFFD, and an odd last
// byte (a cut file) is dropped.
std::string export_text(const std::string& contents) {
  const auto byte = [&](std::size_t i) { return unsigned(static_cast<unsigned char>(contents[i])); };
  if (contents.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) {
    std::string out;
    out.reserve(contents.size() / 2);
    const std::size_t units = (contents.size() - 2) / 2;
    const auto unit = [&](std::size_t k) { return byte(2 + 2 * k) | (byte(3 + 2 * k) << 8); };
    for (std::size_t k = 0; k < units; ++k) {
      unsigned code = unit(k);
      if (code >= 0xD800 && code <= 0xDBFF && k + 1 < units && unit(k + 1) >= 0xDC00 && unit(k + 1) <= 0xDFFF) {
        code = 0x10000 + ((code - 0xD800) << 10) + (unit(k + 1) - 0xDC00);
        ++k;
      } else if (code >= 0xD800 && code <= 0xDFFF) {
        code = 0xFFFD;
      }
      append_utf8(out, code);
    }
    return out;
  }
  if (contents.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) return contents.substr(3);
  return contents;
}

// A quoted text at the start of line, with the escapes \\ and \" of the
// export format. On success line is left after the closing quote. Any other
// escape, a NUL or a missing closing quote fails: such a line is no value.
bool take_quoted(std::string_view& line, std::string& text) {
  text.clear();
  if (line.empty() || line.front() != '"') return false;
  for (std::size_t i = 1; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      line.remove_prefix(i + 1);
      return true;
    }
    if (c == '\0') return false;
    if (c == '\\') {
      if (i + 1 >= line.size() || (line[i + 1] != '\\' && line[i + 1] != '"')) return false;
      ++i;
      text += line[i];
    } else {
      text += c;
    }
  }
  return false;
}

bool starts_with_name(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && same_registry_name(text.substr(0, prefix.size()), prefix);
}

// What a value line does to its value.
enum class Assignment { none, string, remove, other };

// The data after "=": a string, "-" (removal), or a value of another type
// (dword:, hex:, hex(n):), which may go on over lines that end in "\".
Assignment parse_data(std::string_view data, std::string& text, bool& continues) {
  continues = false;
  data = skip_blanks(data);
  if (!data.empty() && data.front() == '"') {
    if (!take_quoted(data, text) || !trim_end(data).empty()) return Assignment::none;
    return Assignment::string;
  }
  if (data == "-") return Assignment::remove;
  if (starts_with_name(data, "dword:") || starts_with_name(data, "hex")) {
    continues = data.back() == '\\';
    return Assignment::other;
  }
  return Assignment::none;
}

// The key path of a section line "[HKEY_...]" or "[-HKEY_...]"; false for a
// line that is no section. The path ends at the last "]" of the line.
bool parse_section(std::string_view line, std::string_view& path, bool& removal) {
  const std::size_t close = line.rfind(']');
  if (close == std::string_view::npos || !line.substr(close + 1).empty()) return false;
  path = line.substr(1, close - 1);
  removal = !path.empty() && path.front() == '-';
  if (removal) path.remove_prefix(1);
  return true;
}

// True when key lies at or below the removed key.
bool within(std::string_view key, std::string_view removed) {
  if (key.size() < removed.size() || !same_registry_name(key.substr(0, removed.size()), removed)) return false;
  return key.size() == removed.size() || key[removed.size()] == '\\';
}

}  // namespace

bool registry_file_lookup(const std::string& contents, const std::string& key_path,
                          const std::string& value_name, std::string& value) {
  const std::string text = export_text(contents);
  const std::string key = std::string(kMachineRoot) + key_path;
  std::string_view rest = text;
  bool first_line = true;
  bool in_key = false;
  bool continuation = false;
  bool found = false;
  std::string found_value;
  std::string name;
  std::string data_text;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    line = trim_end(line);
    if (first_line) {
      if (line != kVersion5Header && line != kVersion4Header) return false;
      first_line = false;
      continue;
    }
    if (continuation) {
      continuation = !line.empty() && line.back() == '\\';
      continue;
    }
    line = skip_blanks(line);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      std::string_view path;
      bool removal = false;
      in_key = false;
      if (!parse_section(line, path, removal)) continue;
      if (removal) {
        if (within(key, path)) found = false;
      } else {
        in_key = same_registry_name(path, key);
      }
      continue;
    }
    bool named = false;
    if (line.front() == '"') {
      if (!take_quoted(line, name)) continue;
      named = true;
    } else if (line.front() == '@') {
      line.remove_prefix(1);  // the default value: never a named value
    } else {
      continue;
    }
    line = skip_blanks(line);
    if (line.empty() || line.front() != '=') continue;
    line.remove_prefix(1);
    const Assignment assignment = parse_data(line, data_text, continuation);
    if (!in_key || !named || assignment == Assignment::none || !same_registry_name(name, value_name)) continue;
    found = assignment == Assignment::string;
    if (found) found_value = data_text;
  }
  if (!found) return false;
  value = found_value;
  return true;
}

}  // namespace platform
