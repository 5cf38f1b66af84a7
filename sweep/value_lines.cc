#include "sweep/value_lines.h"

#include <algorithm>
#include <cstdio>

#include "common/text_compare.h"
#include "platform/platform.h"
#include "sweep/case_parameters.h"
#include "sweep/paths.h"

namespace sweep {

namespace {

// A line longer than this is read in pieces of about this length, each
// holding the last kOverlap bytes of the one before (a text and its number
// across the cut are seen whole): a report of any size is read in bounded
// memory.
constexpr std::size_t kLongestLine = 1 << 20;
constexpr std::size_t kOverlap = 4096;
constexpr std::size_t kChunk = 1 << 16;

bool digit(char c) { return c >= '0' && c <= '9'; }

// Calls take(line) for each line of the file, its end taken off, until take
// returns false. False when the file cannot be opened.
template <typename Take>
bool for_each_file_line(const std::string& path, Take take) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::string carry;
  char chunk[kChunk];
  bool going = true;
  std::size_t n = 0;
  while (going && (n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    carry.append(chunk, n);
    std::size_t from = 0;
    for (std::size_t end; going && (end = carry.find('\n', from)) != std::string::npos; from = end + 1) {
      std::string_view line(carry.data() + from, end - from);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      going = take(line);
    }
    carry.erase(0, from);
    if (going && carry.size() >= kLongestLine) {
      going = take(std::string_view(carry));
      carry.erase(0, carry.size() - kOverlap);
    }
  }
  if (going && !carry.empty()) {
    std::string_view line(carry);
    if (line.back() == '\r') line.remove_suffix(1);
    take(line);
  }
  std::fclose(f);
  return true;
}

}  // namespace

bool parse_value_words(const std::vector<std::string>& words, ValueLine& value, std::string* err) {
  const bool last = words.size() == 4 && equal_ignoring_case(words[3], "/last");
  if (words.size() != 3 && !last) {
    *err = "value needs NAME FILE TEXT, and /last after them for the last line that holds TEXT";
    return false;
  }
  if (!is_parameter_name(words[0])) {
    *err = "value " + words[0] + ": the name holds letters, digits and _";
    return false;
  }
  if (words[1].empty() || words[1].find_first_of("/\\:") != std::string::npos) {
    *err = "value " + words[0] + ": " + words[1] + " is no ending of a run's file (rep, sta, log...)";
    return false;
  }
  if (words[2].empty()) {
    *err = "value " + words[0] + ": the text to look for is empty";
    return false;
  }
  value.name = words[0];
  value.file = words[1];
  value.text = words[2];
  value.last = last;
  return true;
}

std::string number_after(std::string_view line, std::string_view text) {
  const std::size_t at = line.find(text);
  if (at == std::string_view::npos) return "";
  std::size_t i = at + text.size();
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  std::string sign;
  if (i < line.size() && (line[i] == '-' || line[i] == '+')) sign = line[i++] == '-' ? "-" : "";
  std::string whole, fraction;
  while (i < line.size() && digit(line[i])) whole += line[i++];
  if (i < line.size() && line[i] == '.') {
    ++i;
    while (i < line.size() && digit(line[i])) fraction += line[i++];
  }
  if (whole.empty() && fraction.empty()) return "";
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.empty() ? 0 : whole.size() - 1));
  std::string number = sign + (whole.empty() ? "0" : whole) + (fraction.empty() ? "" : "." + fraction);
  // An exponent, in the Fortran form too (1.5D+03).
  if (i < line.size() && (line[i] == 'e' || line[i] == 'E' || line[i] == 'd' || line[i] == 'D')) {
    std::size_t j = i + 1;
    std::string exponent = "E";
    if (j < line.size() && (line[j] == '-' || line[j] == '+')) exponent += line[j++];
    const std::size_t digits = j;
    while (j < line.size() && digit(line[j])) exponent += line[j++];
    if (j > digits) number += exponent;
  }
  return number;
}

std::vector<std::string> read_values(const std::string& folder, const std::string& runid,
                                     const std::vector<ValueLine>& lines) {
  std::vector<std::string> values(lines.size());
  std::vector<char> settled(lines.size(), 0);
  for (std::size_t first = 0; first < lines.size(); ++first) {
    if (settled[first]) continue;
    // Every value line of this file, in one pass.
    std::vector<std::size_t> mine;
    std::size_t open = 0;  // those that the first matching line settles
    bool any_last = false;
    for (std::size_t i = first; i < lines.size(); ++i) {
      if (settled[i] || lines[i].file != lines[first].file) continue;
      mine.push_back(i);
      settled[i] = 1;
      open += !lines[i].last;
      any_last = any_last || lines[i].last;
    }
    std::vector<char> found(lines.size(), 0);
    const std::string path = in_dir(folder, runid + "." + lines[first].file);
    for_each_file_line(path, [&](std::string_view line) {
      for (const std::size_t i : mine) {
        if ((found[i] && !lines[i].last) || line.find(lines[i].text) == std::string_view::npos) continue;
        values[i] = number_after(line, lines[i].text);
        if (!lines[i].last && !found[i]) --open;
        found[i] = 1;
      }
      // Read on only while a value may still change.
      return open > 0 || any_last;
    });
  }
  return values;
}

}  // namespace sweep
