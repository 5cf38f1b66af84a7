// The Microsoft command-line splitting of the posix spawn: any line splits
// without reading past it, and a vector of plain words joins and splits back
// to itself.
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
  return 0;
}
