// The values of a parametric study: lists and ranges given on the command
// line (NAME=v1,v2,v3, NAME=FROM:TO:STEP) and tables read from a file (CSV
// with a header line, or tab-separated). Each is one dimension of the
// study: its rows, each a value for every name it has; the study is every
// combination of one row of each.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace sweep {

struct ParameterSource {
  std::string origin;                         // the word or file, for messages
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> rows;  // rows[i][j]: names[j]'s value
};

// FROM, FROM+STEP, ... up to TO, on the decimal digits as written: 0.1:0.3:0.1
// gives 0.1 0.2 0.3, each with as many decimals as the most that FROM, TO
// and STEP are written with. False with the message for a step of 0, a
// range that gives no value, more than limit values, or a word that is no
// decimal number.
bool decimal_range(const std::string& from, const std::string& to, const std::string& step, std::size_t limit,
                   std::vector<std::string>& values, std::string* err);

// NAME=FROM:TO:STEP (three decimal numbers) or NAME=v1,v2,... (an empty
// value too). False with the message when NAME is no parameter name or the
// range is refused.
bool parse_list_word(const std::string& word, ParameterSource& source, std::string* err);

// True for a command-line word that gives a list (its text before the first
// "=" is a parameter name) rather than a table file.
bool is_list_word(const std::string& word);

// A table: tab-separated for a name ending in .tsv or .tab, else CSV (RFC
// 4180: fields in double quotes may hold commas, quotes written twice and
// line ends). A header line of names, then a row per line; empty lines are
// passed over, a UTF-8 byte order mark is dropped. False with "line L,
// column C: message" for a row with the wrong number of fields, a header
// that is no list of distinct names, or a stray quote.
bool parse_table(const std::string& text, bool tab_separated, ParameterSource& source, std::string* err);
bool is_tab_separated_name(const std::string& path);

// The number of combinations of the sources, or 0 when it exceeds limit.
std::size_t combination_count(const std::vector<ParameterSource>& sources, std::size_t limit);
// The number of combinations in decimal, however large.
std::string combination_count_text(const std::vector<ParameterSource>& sources);
// The row of each source in combination number k (from 0): the last source
// varies fastest.
std::vector<std::size_t> combination(const std::vector<ParameterSource>& sources, std::size_t k);

}  // namespace sweep
