// The parameter table reader (CSV and tab-separated) on any text: a table it
// takes has a header of distinct parameter names, at least one row and a
// field for each name in every row; a tab-separated field holds no tab or
// line end; a byte order mark before the text changes nothing. The first
// line, split at its colons, is also read as the range of a list word: no
// more values than its limit, from FROM towards TO in the step's direction
// and never past TO, each written as a number that reads back as itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "sweep/study/parameters.h"
#include "sweep/template.h"

namespace {

void check_table(const std::string& text, bool tabs) {
  sweep::ParameterSource source;
  std::string err;
  const bool read = sweep::parse_table(text, tabs, source, &err);
  if (read) {
    const std::set<std::string> distinct(source.names.begin(), source.names.end());
    if (source.names.empty() || distinct.size() != source.names.size() || source.rows.empty()) __builtin_trap();
    for (const std::string& name : source.names)
      if (!sweep::is_parameter_name(name)) __builtin_trap();
    for (const std::vector<std::string>& row : source.rows) {
      if (row.size() != source.names.size()) __builtin_trap();
      for (const std::string& field : row)
        if (tabs && field.find_first_of("\t\n") != std::string::npos) __builtin_trap();
    }
  } else if (err.empty()) {
    __builtin_trap();
  }
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) return;
  sweep::ParameterSource marked;
  std::string marked_err;
  if (sweep::parse_table("\xEF\xBB\xBF" + text, tabs, marked, &marked_err) != read || marked_err != err ||
      (read && (marked.names != source.names || marked.rows != source.rows)))
    __builtin_trap();
}

void check_range(const std::string& line) {
  const std::size_t colon = line.find(':');
  const std::size_t second = colon == std::string::npos ? colon : line.find(':', colon + 1);
  if (second == std::string::npos) return;
  const std::string from = line.substr(0, colon), to = line.substr(colon + 1, second - colon - 1),
                    step = line.substr(second + 1);
  constexpr std::size_t kLimit = 1000;
  std::vector<std::string> values;
  std::string err;
  if (!sweep::decimal_range(from, to, step, kLimit, values, &err)) return;
  if (values.empty() || values.size() > kLimit) __builtin_trap();
  const auto number = [](const std::string& text) { return std::strtold(text.c_str(), nullptr); };
  const bool up = number(step) > 0;
  const long double first = number(values.front()), last = number(values.back());
  if (first != number(from) || (up ? last > number(to) : last < number(to))) __builtin_trap();
  for (std::size_t i = 0; i < values.size(); ++i) {
    // Read back in its fewest digits (".5" for "0.5"), as it was given,
    // with a step of its last decimal that adds no digit.
    std::string shortest = values[i];
    const std::size_t sign = shortest[0] == '-' ? 1 : 0;
    if (shortest.compare(sign, 2, "0.") == 0) shortest.erase(sign, 1);
    const std::size_t point = shortest.find('.');
    const std::string unit =
        point == std::string::npos ? "1" : "." + std::string(shortest.size() - point - 2, '0') + "1";
    std::vector<std::string> again;
    if (!sweep::decimal_range(shortest, shortest, unit, 1, again, &err) || again != std::vector{values[i]})
      __builtin_trap();
    if (i > 0 && (up ? !(number(values[i]) > number(values[i - 1])) : !(number(values[i]) < number(values[i - 1]))))
      __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  check_table(text, false);
  check_table(text, true);
  check_range(text.substr(0, text.find('\n')));
  return 0;
}
