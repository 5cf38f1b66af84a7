// What a study reads from each run: "value NAME FILE TEXT [/last]" lines of
// the case file. In the run's file <runid>.FILE, the number that follows
// TEXT (after blanks) on the first line that holds TEXT, or on the last
// such line with /last. No such line, or no number after TEXT, gives an
// empty value.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sweep {

struct ValueLine {
  int line = 0;  // in the case file
  std::string name;
  std::string file;  // the suffix after "<runid>."
  std::string text;
  bool last = false;
};

// The words after "value". False with the message when they are not NAME
// FILE TEXT [/last], NAME a parameter name, FILE a name without a folder.
bool parse_value_words(const std::vector<std::string>& words, ValueLine& value, std::string* err);

// The number that follows text in line, blanks between, written as a
// spreadsheet and JSON read it ("+1.5D+03" gives "1.5E+03", ".5" "0.5");
// empty when text is not in line or no number follows it.
std::string number_after(std::string_view line, std::string_view text);

// The value of each of lines (in their order) for the run runid in folder.
// Each file is read once, as a stream, and only as far as it needs.
std::vector<std::string> read_values(const std::string& folder, const std::string& runid,
                                     const std::vector<ValueLine>& lines);

}  // namespace sweep
