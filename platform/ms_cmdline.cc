// The Microsoft command-line rules, as a Windows program's C runtime applies
// them to the command line that _spawnvp builds.
#include "platform/ms_cmdline.h"

#include <string_view>

namespace platform {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string join_command_line(const std::vector<std::string>& argv) {
  std::string line;
  for (std::size_t i = 0; i < argv.size(); ++i) {
    if (i > 0) line += ' ';
    line += argv[i];
  }
  return line;
}

std::string ms_quote_always(const std::string& text) {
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

std::string ms_quote(const std::string& text) {
  if (!text.empty() && text.find_first_of(" \t\n\v\"") == std::string::npos) return text;
  return ms_quote_always(text);
}

namespace {

// The arguments of line from i on, each by the rule of an argument after the
// program name, added to args.
void split_arguments_from(std::string_view line, std::size_t i, std::vector<std::string>& args) {
  const std::size_t size = line.size();
  for (;;) {
    while (i < size && is_blank(line[i])) ++i;
    if (i >= size) break;
    std::string arg;
    bool quoted = false;
    while (i < size) {
      // A run of plain characters is taken at once.
      const std::size_t plain = i;
      while (i < size && line[i] != '\\' && line[i] != '"' && (quoted || !is_blank(line[i]))) ++i;
      arg.append(line.data() + plain, i - plain);
      if (i >= size || (!quoted && is_blank(line[i]))) break;
      std::size_t backslashes = 0;
      while (i < size && line[i] == '\\') {
        ++backslashes;
        ++i;
      }
      if (i < size && line[i] == '"') {
        arg.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          arg += '"';
          ++i;
        } else if (quoted && i + 1 < size && line[i + 1] == '"') {
          // "" inside a quoted part: a literal quote, the part stays open.
          arg += '"';
          i += 2;
        } else {
          quoted = !quoted;
          ++i;
        }
        continue;
      }
      arg.append(backslashes, '\\');
    }
    args.push_back(std::move(arg));
  }
}

// The runtime sees the command line as a C string: a NUL ends it.
std::string_view up_to_nul(const std::string& text) { return std::string_view(text).substr(0, text.find('\0')); }

}  // namespace

std::vector<std::string> split_command_line(const std::string& text) {
  const std::string_view line = up_to_nul(text);
  std::vector<std::string> args;
  std::size_t i = 0;

  // The program name: quotes only group, and are dropped.
  std::string program;
  bool quoted = false;
  for (; i < line.size() && (quoted || !is_blank(line[i])); ++i) {
    if (line[i] == '"')
      quoted = !quoted;
    else
      program += line[i];
  }
  args.push_back(program);
  split_arguments_from(line, i, args);
  return args;
}

std::vector<std::string> split_arguments(const std::string& text) {
  std::vector<std::string> args;
  split_arguments_from(up_to_nul(text), 0, args);
  return args;
}

}  // namespace platform
