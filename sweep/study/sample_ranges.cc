/*
 * Turns the words that describe a study's ranges into SampleRange values, and later turns a
 * coordinate from 0 to 1 into the text of a value. All checking happens in parse_range_word;
 * range_value repeats none of it and relies on finite, ordered bounds, log bounds above 0 and a
 * list that is not empty.
 */
#include "sweep/study/sample_ranges.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "sweep/case_parameters.h"

namespace sweep {

namespace {

// A whole range's bounds are read as doubles: beyond 2^53 they would no
// longer be whole.
constexpr double kLargestWhole = 9007199254740992.0;

// The whole text has to be consumed, so "1.5x" and an empty text fail. from_chars accepts "inf"
// and "nan", which is why the result is also tested for being finite.
bool read_number(const std::string& text, double& number) {
  const char* end = text.data() + text.size();
  const auto [at, error] = std::from_chars(text.data(), end, number);
  return error == std::errc() && at == end && std::isfinite(number);
}

std::string number_text(double x, int digits) {
  char text[64];
  const auto result = digits > 0 ? std::to_chars(text, text + sizeof text, x, std::chars_format::general, digits)
                                 : std::to_chars(text, text + sizeof text, x);
  return std::string(text, result.ptr);
}

}  // namespace

bool parse_range_word(const std::string& word, SampleRange& range, std::string* err) {
  const std::size_t equals = word.find('=');
  // Clears what an earlier word left: the list branch appends to choices. Without a '=', the name
  // becomes the whole word and the next test refuses it.
  range = SampleRange{};
  range.name = word.substr(0, equals);
  if (equals == std::string::npos || !is_parameter_name(range.name)) {
    *err = word + ": a range is NAME=LOW:HIGH, NAME=LOW:HIGH/log, NAME=LOW:HIGH/int or NAME=a,b,c";
    return false;
  }
  if (range.name[0] == '_') {
    *err = word + ": a name that begins with _ marks a case of a design, and is no parameter's";
    return false;
  }
  std::string spec = range.shown = word.substr(equals + 1);
  const std::size_t colon = spec.find(':');
  // The colon alone decides between a list and an interval, so no choice of a list can contain
  // one.
  if (colon == std::string::npos) {
    range.kind = RangeKind::list;
    for (std::size_t from = 0;;) {
      const std::size_t comma = spec.find(',', from);
      range.choices.push_back(spec.substr(from, comma - from));
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
    // Tested on spec, not on choices: the loop has already stored one empty choice for "NAME=".
    if (spec.empty()) {
      *err = word + ": no values";
      return false;
    }
    return true;
  }
  const std::size_t slash = spec.find('/', colon);
  const std::string how = slash == std::string::npos ? "" : spec.substr(slash + 1);
  if (how == "log") range.kind = RangeKind::log_uniform;
  else if (how == "int") range.kind = RangeKind::whole;
  else if (!how.empty()) {
    *err = word + ": /" + how + " is none of /log and /int";
    return false;
  }
  // In "2:10/int" the colon is at 1 and the slash at 4, so HIGH is the 4 - 1 - 1 = 2 characters
  // "10".
  if (!read_number(spec.substr(0, colon), range.low) ||
      !read_number(spec.substr(colon + 1, slash == std::string::npos ? std::string::npos : slash - colon - 1), range.high)) {
    *err = word + ": LOW and HIGH are numbers (-3.5, 1e-3)";
    return false;
  }
  if (!(range.low < range.high)) {
    *err = word + ": LOW is to be below HIGH";
    return false;
  }
  if (range.kind == RangeKind::log_uniform && !(range.low > 0)) {
    *err = word + ": a log range lies above 0";
    return false;
  }
  if (range.kind == RangeKind::whole) {
    // This comes before the casts to long long, which are undefined for a double out of that
    // type's range. Within 2^53 the difference of the bounds cannot overflow either.
    if (range.low != std::floor(range.low) || range.high != std::floor(range.high) || -range.low > kLargestWhole ||
        range.high > kLargestWhole) {
      *err = word + ": the bounds of an /int range are whole numbers of at most 2^53";
      return false;
    }
    range.first = (long long)range.low;
    range.last = (long long)range.high;
  }
  return true;
}

std::string range_value(const SampleRange& range, double u, int digits) {
  switch (range.kind) {
    case RangeKind::uniform:
      return number_text(std::lerp(range.low, range.high, u), digits);
    case RangeKind::log_uniform:
      // The bounds exactly at the ends, where exp(log x) may miss x.
      if (u <= 0) return number_text(range.low, digits);
      if (u >= 1) return number_text(range.high, digits);
      // Even steps of u multiply the value by even factors: from 1 to 100, u = 0.5 gives about 10,
      // where a uniform range gives 50.5.
      return number_text(std::exp(std::lerp(std::log(range.low), std::log(range.high), u)), digits);
    case RangeKind::whole: {
      // For 1 to 6 the span is 6: u = 0.5 gives step 3 and the value 4. At u = 1 the step is 6,
      // and the min brings 7 back to 6.
      const double span = double(range.last - range.first) + 1;
      const long long step = (long long)std::floor(u * span);
      return std::to_string(std::min(range.first + step, range.last));
    }
    case RangeKind::list: {
      const std::size_t m = range.choices.size();
      return range.choices[std::min(std::size_t(u * double(m)), m - 1)];
    }
  }
  return "";
}

}  // namespace sweep
