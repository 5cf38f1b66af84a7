/*
 * Splits a template into pieces in one pass, then joins them again with a case's values. Each
 * piece is literal text and the placeholder that ends it; the last has no name. So "a{X}b" becomes
 * "a" with X, then "b" alone.
 */
#include "sweep/template.h"

namespace sweep {

namespace {

std::string at(int line, int column, const std::string& message) {
  return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + message;
}

}  // namespace

bool parse_template(const std::string& text, Template& parsed, std::string* err) {
  // Starts with one empty piece, so that back() is valid even for empty text; pieces of an earlier
  // parse are dropped.
  parsed.pieces.assign(1, TemplatePiece{});
  int line = 1;
  std::size_t line_start = 0;
  const auto column = [&](std::size_t i) { return int(i - line_start) + 1; };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    TemplatePiece& piece = parsed.pieces.back();
    if (c == '\n') {
      piece.text += c;
      ++line;
      line_start = i + 1;
    } else if ((c == '{' || c == '}') && i + 1 < text.size() && text[i + 1] == c) {
      // Tested before the single braces: "{{X}}" becomes the literal "{X}", not a placeholder.
      piece.text += c;
      ++i;
    } else if (c == '}') {
      *err = at(line, column(i), "a } that no { opens (write }} for a brace)");
      return false;
    } else if (c == '{') {
      const std::size_t close = text.find_first_of("}\n", i + 1);
      if (close == std::string::npos || text[close] != '}') {
        *err = at(line, column(i), "a { that no } closes on its line (write {{ for a brace)");
        return false;
      }
      const std::string name = text.substr(i + 1, close - i - 1);
      if (!is_parameter_name(name)) {
        *err = at(line, column(i), "{" + name + "} is no parameter name (letters, digits and _; write {{ for a brace)");
        return false;
      }
      piece.name = name;
      piece.line = line;
      piece.column = column(i);
      // May move the pieces in memory, so the reference piece must not be used after this.
      parsed.pieces.push_back(TemplatePiece{});
      // The loop's ++i then steps over the closing brace.
      i = close;
    } else {
      piece.text += c;
    }
  }
  return true;
}

std::string fill_template(const Template& parsed, const std::map<std::string, std::string>& values) {
  std::string out;
  for (const TemplatePiece& piece : parsed.pieces) {
    out += piece.text;
    // at() throws for a name without a value.
    if (!piece.name.empty()) out += values.at(piece.name);
  }
  return out;
}

}  // namespace sweep
