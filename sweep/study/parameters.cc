/*
 * Turns the lists, ranges and tables of a study into rows of text values, and numbers the
 * combinations of those rows. A range is worked out in whole numbers: its three texts are split
 * into digits, scaled to the same count of decimals, stepped through and written back as text, so
 * no binary rounding gets in. A table passes through a reader that hands out one record at a time,
 * each checked against the header. The parsers report failure as false with the message in err,
 * and what they were filling may then be incomplete.
 */
#include "sweep/study/parameters.h"

#include <algorithm>
#include <set>

#include "common/text_compare.h"
#include "sweep/template.h"

namespace sweep {

namespace {

// At most this many digits in a number of a range: its scaled value and
// every step of it fit a long long.
constexpr std::size_t kMostDigits = 17;

// Kept as digits rather than as a number, so that the decimals as written, trailing zeros
// included, can set the scale of a range.
struct Decimal {
  bool negative = false;
  std::string whole;     // digits before the point
  std::string fraction;  // digits after it
};

// Appends to d, which must come in empty. Whatever the digits and the point do not use up, as the
// e of 1e3, leaves i short of the end and fails. 5. and .5 pass; a lone sign or point does not.
bool split_decimal(const std::string& text, Decimal& d) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) d.negative = text[i++] == '-';
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') d.whole += text[i++];
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') d.fraction += text[i++];
  }
  return i == text.size() && !(d.whole.empty() && d.fraction.empty()) &&
         d.whole.size() + d.fraction.size() <= kMostDigits;
}

// The number times 10^scale (scale is at least its own decimals).
long long scaled(const Decimal& d, std::size_t scale) {
  long long value = 0;
  for (const char c : d.whole) value = value * 10 + (c - '0');
  // Decimals the number lacks count as zeros: 2.5 at scale 2 runs through 2, 25 and 250.
  for (std::size_t i = 0; i < scale; ++i) value = value * 10 + (i < d.fraction.size() ? d.fraction[i] - '0' : 0);
  return d.negative ? -value : value;
}

std::string decimal_text(long long value, std::size_t scale) {
  const bool negative = value < 0;
  std::string digits = std::to_string(negative ? -value : value);
  // Pads until a digit stands before the point: -3 at scale 1 goes from 3 to 03, then 0.3, then
  // -0.3.
  if (digits.size() <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
  if (scale > 0) digits.insert(digits.size() - scale, ".");
  return negative ? "-" + digits : digits;
}

}  // namespace

bool decimal_range(const std::string& from, const std::string& to, const std::string& step, std::size_t limit,
                   std::vector<std::string>& values, std::string* err) {
  Decimal a, b, s;
  // The pairs hold references, so split_decimal fills a, b and s themselves.
  for (const auto& [text, d] : {std::pair<const std::string&, Decimal&>{from, a}, {to, b}, {step, s}}) {
    if (!split_decimal(text, d)) {
      *err = text + " is no decimal number (digits, a point and a sign; at most " + std::to_string(kMostDigits) +
             " digits)";
      return false;
    }
  }
  // The most decimals of the three go for every value. 1:2.05:.5 has scale 2 and is stepped as
  // 100, 205 and 50: it gives 1.00, 1.50 and 2.00, and 250 lies past the end.
  std::size_t scale = std::max({a.fraction.size(), b.fraction.size(), s.fraction.size()});
  // Scaled, every number must still fit.
  if (std::max({a.whole.size(), b.whole.size(), s.whole.size()}) + scale > kMostDigits) {
    *err = "the numbers of " + from + ":" + to + ":" + step + " have too many digits";
    return false;
  }
  // Only after the check above: a number short enough by itself can grow too long here, as
  // 99999999999 (11 digits) does beside a step of 7 decimals.
  const long long first = scaled(a, scale), last = scaled(b, scale), by = scaled(s, scale);
  // The loop below would never advance with a step of 0, so it is refused even when FROM equals
  // TO.
  if (by == 0) {
    *err = "the step is 0";
    return false;
  }
  // Equal ends pass with a step of either sign and give one value.
  if ((by > 0 && first > last) || (by < 0 && first < last)) {
    *err = "the step " + step + " does not lead from " + from + " to " + to;
    return false;
  }
  values.clear();
  // TO is among the values only when a step lands on it. v passes last by at most one step, so it
  // cannot overflow.
  for (long long v = first; by > 0 ? v <= last : v >= last; v += by) {
    // Tested before the value is added: exactly limit values are accepted, and one more is
    // refused.
    if (values.size() == limit) {
      *err = "more than " + std::to_string(limit) + " values";
      return false;
    }
    values.push_back(decimal_text(v, scale));
  }
  return true;
}

bool is_list_word(const std::string& word) {
  const std::size_t eq = word.find('=');
  return eq != std::string::npos && is_parameter_name(word.substr(0, eq));
}

bool parse_list_word(const std::string& word, ParameterSource& source, std::string* err) {
  // The most values of one list: a study of more cases is refused anyway.
  constexpr std::size_t kMostValues = 1000000;
  // Only the first = divides the word; later ones belong to the values.
  const std::size_t eq = word.find('=');
  source = ParameterSource{};
  source.origin = word;
  if (eq == std::string::npos || !is_parameter_name(word.substr(0, eq))) {
    *err = word + ": a list is NAME=v1,v2,... or NAME=FROM:TO:STEP, NAME of letters, digits and _";
    return false;
  }
  source.names.push_back(word.substr(0, eq));
  const std::string list = word.substr(eq + 1);
  const std::size_t colon = list.find(':');
  // A range has exactly two colons and no comma. Anything else is a list, so text such as 10:30
  // stays one plain value.
  if (list.find(',') == std::string::npos && colon != std::string::npos &&
      std::count(list.begin(), list.end(), ':') == 2) {
    const std::size_t second = list.find(':', colon + 1);
    std::vector<std::string> values;
    if (!decimal_range(list.substr(0, colon), list.substr(colon + 1, second - colon - 1), list.substr(second + 1),
                       kMostValues, values, err)) {
      *err = word + ": " + *err;
      return false;
    }
    for (std::string& v : values) source.rows.push_back({std::move(v)});
    return true;
  }
  // Runs once more than there are commas: an empty list gives one empty value, and a comma at the
  // end adds an empty one.
  for (std::size_t from = 0;;) {
    const std::size_t comma = list.find(',', from);
    source.rows.push_back({list.substr(from, comma == std::string::npos ? std::string::npos : comma - from)});
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  return true;
}

bool is_tab_separated_name(const std::string& path) {
  // The length is tested first, as size() - 4 would wrap around for a shorter path and substr
  // would throw.
  return path.size() >= 4 && (equal_ignoring_case(std::string_view(path).substr(path.size() - 4), ".tsv") ||
                              equal_ignoring_case(std::string_view(path).substr(path.size() - 4), ".tab"));
}

namespace {

std::string position(int line, int column, const std::string& message) {
  return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + message;
}

// The fields of each line (record) of a table, with the line and column
// where the record begins; a quoted CSV field may go on over line ends.
struct TableReader {
  // Only a reference: the text has to outlive the reader.
  const std::string& text;
  bool tabs;
  std::size_t at = 0;
  int line = 1;
  std::size_t line_start = 0;

  // Counts bytes from 1, so a UTF-8 character of several bytes moves the column by more than one.
  int column(std::size_t i) const { return int(i - line_start) + 1; }

  void new_line(std::size_t after) {
    ++line;
    line_start = after;
  }

  // The next record; false at the end of the text, or with *err set.
  bool next(std::vector<std::string>& fields, int& record_line, std::string* err) {
    for (;;) {
      // err stays untouched here, which is how a caller tells the end of the text from an error.
      if (at >= text.size()) return false;
      // Empty lines are passed over.
      if (text[at] == '\n' || (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n')) {
        at += text[at] == '\r' ? 2 : 1;
        new_line(at);
        continue;
      }
      break;
    }
    record_line = line;
    // A record starts with one empty field and each separator adds another, so a line of one comma
    // has two empty fields.
    fields.assign(1, std::string());
    const char separator = tabs ? '\t' : ',';
    // after_quote holds from a closing quote to the next separator or line end, the only things
    // that may follow it. field_start holds until the field has its first character or opening
    // quote.
    bool quoted = false, after_quote = false, field_start = true;
    std::size_t quote_at = 0;
    int quote_line = 0;
    for (; at < text.size(); ++at) {
      const char c = text[at];
      if (quoted) {
        // The doubled quote has to be tried before the closing one, or the first of the pair would
        // end the field.
        if (c == '"' && at + 1 < text.size() && text[at + 1] == '"') {
          fields.back() += '"';
          ++at;
        } else if (c == '"') {
          quoted = false;
          after_quote = true;
        } else {
          fields.back() += c;
          // A line end within quotes is part of the field, yet it still counts, so that later
          // messages name the right line.
          if (c == '\n') new_line(at + 1);
        }
        continue;
      }
      // A carriage return without a line feed after it is an ordinary character of the field.
      const bool line_end = c == '\n' || (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n');
      if (line_end) {
        // Returning skips the loop's own ++at, so the line end is stepped over here and the next
        // call starts on the next line.
        at += c == '\r' ? 2 : 1;
        new_line(at);
        return true;
      }
      if (c == separator) {
        fields.emplace_back();
        field_start = true;
        after_quote = false;
        continue;
      }
      if (after_quote) {
        *err = position(line, column(at), "text after the closing quote of a field");
        return false;
      }
      if (!tabs && c == '"') {
        if (!field_start) {
          *err = position(line, column(at), "a quote inside a field that does not begin with one");
          return false;
        }
        quoted = true;
        quote_at = at;
        quote_line = line;
        field_start = false;
        continue;
      }
      field_start = false;
      fields.back() += c;
    }
    if (quoted) {
      // The column of the opening quote on its own line.
      std::size_t start = text.rfind('\n', quote_at);
      start = start == std::string::npos ? 0 : start + 1;
      *err = position(quote_line, int(quote_at - start) + 1, "a quote that no quote closes");
      return false;
    }
    // The last record counts even when no line end follows it.
    return true;
  }
};

}  // namespace

bool parse_table(const std::string& text, bool tab_separated, ParameterSource& source, std::string* err) {
  // Emptied first, because an err still empty after next returns false is what means the end of
  // the text.
  err->clear();
  // The mark is cut off before reading, so columns on the first line are counted from the first
  // name.
  const bool bom = text.compare(0, 3, "\xEF\xBB\xBF") == 0;
  const std::string body = bom ? text.substr(3) : text;
  TableReader reader{body, tab_separated};
  std::vector<std::string> fields;
  int line = 0;
  if (!reader.next(fields, line, err)) {
    if (err->empty()) *err = "no header line of names";
    return false;
  }
  std::set<std::string> seen;
  for (const std::string& name : fields) {
    if (!is_parameter_name(name)) {
      *err = position(line, 1, "the header line holds \"" + name + "\", which is no parameter name");
      return false;
    }
    if (!seen.insert(name).second) {
      *err = position(line, 1, "the header line names " + name + " twice");
      return false;
    }
  }
  source.names = fields;
  source.rows.clear();
  while (reader.next(fields, line, err)) {
    if (fields.size() != source.names.size()) {
      *err = position(line, 1, std::to_string(fields.size()) + (fields.size() == 1 ? " field" : " fields") +
                                   " where the header has " + std::to_string(source.names.size()));
      return false;
    }
    source.rows.push_back(fields);
  }
  // The loop also ends on a stray quote; without this test the rows before it would pass for the
  // whole table.
  if (!err->empty()) return false;
  if (source.rows.empty()) {
    *err = "no row of values after the header line";
    return false;
  }
  return true;
}

std::size_t combination_count(const std::vector<ParameterSource>& sources, std::size_t limit) {
  std::size_t count = 1;
  for (const ParameterSource& s : sources) {
    // Dividing the limit keeps the product from overflowing. With 2 and 3 rows and a limit of 5,
    // count is 2 and 5 / 3 is 1, so the answer is 0. A source without rows gives 0 too.
    if (s.rows.empty() || count > limit / s.rows.size()) return 0;
    count *= s.rows.size();
  }
  return count;
}

std::string combination_count_text(const std::vector<ParameterSource>& sources) {
  std::string digits = "1";  // the least significant first
  for (const ParameterSource& s : sources) {
    std::size_t carry = 0;
    // Multiplication by hand, digit by digit: 6 times 12 rows leaves 2 and carries 7, which the
    // loop below appends, for 72 once reversed.
    for (char& d : digits) {
      const std::size_t product = std::size_t(d - '0') * s.rows.size() + carry;
      d = char('0' + product % 10);
      carry = product / 10;
    }
    for (; carry > 0; carry /= 10) digits += char('0' + carry % 10);
  }
  return std::string(digits.rbegin(), digits.rend());
}

std::vector<std::size_t> combination(const std::vector<ParameterSource>& sources, std::size_t k) {
  std::vector<std::size_t> rows(sources.size());
  // Takes k apart as a number whose digits have the row counts as bases, from the last source up.
  // With 2 and 3 rows, k = 4 gives row 4 % 3 = 1 of the last and row 1 of the first. Each source
  // needs at least one row, or this divides by zero.
  for (std::size_t i = sources.size(); i-- > 0;) {
    rows[i] = k % sources[i].rows.size();
    k /= sources[i].rows.size();
  }
  return rows;
}

}  // namespace sweep
