// The template reader on any text: a refusal says where; each placeholder
// it takes is a parameter name found as {NAME} at the line and column it
// gives; and a template filled with each placeholder's own text is the
// text with its doubled braces undoubled, every other byte kept.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sweep/template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  sweep::Template parsed;
  std::string err;
  if (!sweep::parse_template(text, parsed, &err)) {
    if (err.compare(0, 5, "line ") != 0) __builtin_trap();
    return 0;
  }
  std::vector<std::size_t> line_starts = {0};
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') line_starts.push_back(i + 1);

  std::map<std::string, std::string> values;
  for (std::size_t i = 0; i < parsed.pieces.size(); ++i) {
    const sweep::TemplatePiece& piece = parsed.pieces[i];
    // Only the last piece has no placeholder after its text.
    if (piece.name.empty() != (i + 1 == parsed.pieces.size())) __builtin_trap();
    if (piece.name.empty()) continue;
    if (!sweep::is_parameter_name(piece.name) || piece.line < 1 || std::size_t(piece.line) > line_starts.size() ||
        piece.column < 1)
      __builtin_trap();
    const std::string placeholder = "{" + piece.name + "}";
    if (text.compare(line_starts[piece.line - 1] + piece.column - 1, placeholder.size(), placeholder) != 0)
      __builtin_trap();
    values[piece.name] = placeholder;
  }

  std::string undoubled;
  for (std::size_t i = 0; i < text.size(); ++i) {
    undoubled += text[i];
    if ((text[i] == '{' || text[i] == '}') && i + 1 < text.size() && text[i + 1] == text[i]) ++i;
  }
  if (sweep::fill_template(parsed, values) != undoubled) __builtin_trap();
  return 0;
}
