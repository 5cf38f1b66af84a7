// The Microsoft command-line splitting of the posix spawn: any line splits
// without reading past it, a vector of plain words joins and splits back to
// itself, and any texts quoted by its rules split back to themselves.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ms_cmdline.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> args = platform::split_command_line(line);
  for (const std::string& arg : args)
    if (arg.size() > line.size()) __builtin_trap();

  // Words without blanks, tabs, quotes or NULs survive a join and a split.
  std::vector<std::string> words;
  std::string word;
  for (char c : line) {
    if (c == ' ' || c == '\t' || c == '"' || c == '\0' || c == '\\') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  if (!words.empty() && platform::split_command_line(platform::join_command_line(words)) != words) __builtin_trap();

  // Any texts (the input cut at its NULs), quoted after a program name,
  // split back to themselves: the quoting is the inverse of the split.
  std::vector<std::string> texts = {"p"};
  std::vector<std::string> quoted = {"p"}, always_quoted = {"p"};
  std::size_t start = 0;
  for (std::size_t end = 0; end <= line.size(); ++end) {
    if (end < line.size() && line[end] != '\0') continue;
    texts.push_back(line.substr(start, end - start));
    quoted.push_back(platform::ms_quote(texts.back()));
    always_quoted.push_back(platform::ms_quote_always(texts.back()));
    start = end + 1;
  }
  if (platform::split_command_line(platform::join_command_line(quoted)) != texts) __builtin_trap();
  if (platform::split_command_line(platform::join_command_line(always_quoted)) != texts) __builtin_trap();
  return 0;
}
