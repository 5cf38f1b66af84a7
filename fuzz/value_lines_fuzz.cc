// The value lines on any text. The first line is a value line of a case
// file, the rest a run's file: a value line taken names a parameter, a file
// ending without a folder and a text to look for (a line refused is looked
// for whole). The values read in one pass for a first and a last line that
// hold the text are those of the file's first and last such lines, a file
// that is not there gives an empty value, and each value is empty or a
// number as JSON writes one.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "sweep/case_file.h"
#include "sweep/file_text.h"
#include "sweep/template.h"
#include "sweep/value_lines.h"

namespace {

bool digits(const std::string& s, std::size_t& i) {
  const std::size_t from = i;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
  return i > from;
}

// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
bool json_number(const std::string& s) {
  std::size_t i = s.compare(0, 1, "-") == 0 ? 1 : 0;
  const std::size_t whole = i;
  if (!digits(s, i) || (s[whole] == '0' && i - whole > 1)) return false;
  if (i < s.size() && s[i] == '.' && !digits(s, ++i)) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (!digits(s, i)) return false;
  }
  return i == s.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    char dir[] = "/tmp/ksweep-fuzz-XXXXXX";
    if (!mkdtemp(dir)) abort();
    return std::string(dir);
  }();
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t end = input.find('\n');
  std::string first = input.substr(0, end);
  if (!first.empty() && first.back() == '\r') first.pop_back();
  const std::string body = end == std::string::npos ? "" : input.substr(end + 1);

  std::string command;
  std::vector<std::string> words;
  sweep::split_case_line(first, command, words);
  sweep::ValueLine value;
  std::string err;
  if (sweep::parse_value_words(words, value, &err)) {
    if (!sweep::is_parameter_name(value.name) || value.file.empty() ||
        value.file.find_first_of("/\\:") != std::string::npos || value.text.empty())
      __builtin_trap();
  } else {
    if (err.empty()) __builtin_trap();
    value.text = first;
  }
  // A line longer than a megabyte is read in pieces: not here.
  if (value.text.empty() || body.size() >= (1u << 20)) return 0;

  std::FILE* f = std::fopen((folder + "/r.rep").c_str(), "wb");
  if (!f) return 0;
  std::fwrite(body.data(), 1, body.size(), f);
  std::fclose(f);
  sweep::ValueLine at_first = value, at_last = value, missing = value;
  at_first.file = at_last.file = "rep";
  at_first.last = false;
  at_last.last = true;
  missing.file = "none";
  const std::vector<std::string> read = sweep::read_values(folder, "r", {at_first, at_last, missing});

  std::vector<std::string> expected(3);
  bool seen = false;
  for (const std::string& line : sweep::split_lines(body)) {
    if (line.find(value.text) == std::string::npos) continue;
    expected[1] = sweep::number_after(line, value.text);
    if (!seen) expected[0] = expected[1];
    seen = true;
  }
  if (read != expected) __builtin_trap();
  for (const std::string& number : read)
    if (!number.empty() && !json_number(number)) __builtin_trap();
  return 0;
}
