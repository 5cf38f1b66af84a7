/*
 * Parses a study's design line into ranges, places parameter values within those ranges, and
 * decodes case marks. parse_design splits the line into words and has parse_range fill one Range
 * per parameter. That Range then steers input_number, whose result unit_position scales, so a list
 * item becomes first an index and then a fraction.
 */
#include "sweep/analysis/design.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace sweep {

namespace {

// value is left as it was for text that is no number.
bool to_number(const std::string& text, double& value) {
  // strtod consumes nothing of an empty string, which would then pass the end test below as 0.
  if (text.empty()) return false;
  char* end = nullptr;
  const double number = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(number)) return false;
  value = number;
  return true;
}

// The whole text must be digits with an optional minus sign, and overflow fails. On "3x" value
// already holds 3 when this returns false.
bool to_whole(std::string_view text, long long& value) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// Empty parts are kept: parse_range needs them to refuse "a,,b", while parse_design drops them so
// that repeated spaces do no harm.
std::vector<std::string> split(const std::string& text, char at) {
  std::vector<std::string> parts(1);
  for (const char c : text) {
    if (c == at)
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

bool parse_range(const std::string& name, const std::string& text, Range& range) {
  range.name = name;
  if (text.find(':') == std::string::npos) {
    range.kind = Range::list;
    range.items = split(text, ',');
    for (const std::string& item : range.items)
      if (item.empty()) return false;
    // unit_position divides by the item count less one, so a list needs two items.
    return range.items.size() >= 2;
  }
  std::string bounds = text;
  const std::size_t slash = text.rfind('/');
  if (slash != std::string::npos) {
    const std::string kind = text.substr(slash + 1);
    bounds = text.substr(0, slash);
    if (kind == "log")
      range.kind = Range::log;
    else if (kind == "int")
      range.kind = Range::whole;
    else
      return false;
  }
  const std::size_t colon = bounds.find(':', 1);  // a low end may begin with "-"
  // The strict order keeps unit_position from dividing by zero, and a log range needs a positive
  // low end for its logarithms.
  return colon != std::string::npos && to_number(bounds.substr(0, colon), range.low) &&
         to_number(bounds.substr(colon + 1), range.high) && range.low < range.high &&
         (range.kind != Range::log || range.low > 0);
}

}  // namespace

bool parse_design(const std::string& text, StudyDesign& design, std::string* err) {
  // After a refusal design may still hold the name and the ranges read before the bad word.
  design = StudyDesign{};
  std::vector<std::string> words;
  for (const std::string& w : split(text, ' '))
    if (!w.empty()) words.push_back(w);
  // err must not be null, as a refusal writes through it.
  const auto refuse = [&](const std::string& why) {
    *err = "the design line " + text + ": " + why;
    return false;
  };
  if (words.empty()) return refuse("names no design");
  design.name = words[0];
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::size_t eq = words[i].find('=');
    if (eq == std::string::npos || eq == 0) return refuse("\"" + words[i] + "\" is no NAME=RANGE");
    const std::string name = words[i].substr(0, eq), value = words[i].substr(eq + 1);
    // These words are settings of the design and not parameters, so they add no range and their
    // values go unchecked here.
    if (name == "n" || name == "seed" || name == "levels") continue;
    Range range;
    if (!parse_range(name, value, range)) return refuse("\"" + words[i] + "\" is no range");
    design.ranges.push_back(std::move(range));
  }
  return true;
}

// A null range means a plain number. List items match by exact text, and the first match counts.
bool input_number(const Range* range, const std::string& value, double& number) {
  if (range && range->kind == Range::list) {
    for (std::size_t i = 0; i < range->items.size(); ++i)
      if (range->items[i] == value) {
        number = double(i);
        return true;
      }
    return false;
  }
  return to_number(value, number);
}

// On 1:100/log the number 10 gives log 10 / log 100 = 0.5. Nothing is clamped, so a number outside
// the range lands outside 0 to 1.
double unit_position(const Range& range, double number) {
  switch (range.kind) {
    case Range::list: return number / double(range.items.size() - 1);
    case Range::log: return std::log(number / range.low) / std::log(range.high / range.low);
    default: return (number - range.low) / (range.high - range.low);
  }
}

bool parse_mark(const std::string& design, const std::string& text, Mark& mark) {
  mark = Mark{};
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos || !to_whole(std::string_view(text).substr(0, colon), mark.group) || mark.group < 1)
    return false;
  const std::string_view part = std::string_view(text).substr(colon + 1);
  long long index = 0;
  if (design == "saltelli") {
    if (part == "A" || part == "B") {
      mark.kind = part == "A" ? Mark::a : Mark::b;
      return true;
    }
    // The upper bound lets the index fit the int it is narrowed to below. A bare "AB" fails
    // because to_whole refuses empty text.
    if (!part.starts_with("AB") || !to_whole(part.substr(2), index) || index < 1 || index > 1000000) return false;
    mark.kind = Mark::ab;
  } else if (design == "morris") {
    if (!to_whole(part, index) || index < 0 || index > 1000000) return false;
    mark.kind = Mark::point;
  } else {
    return false;
  }
  mark.index = int(index);
  return true;
}

}  // namespace sweep
