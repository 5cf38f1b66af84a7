// A template: an input file with placeholders {NAME} that each case fills
// with its values; "{{" and "}}" stand for literal braces. Everything else
// is kept byte for byte (line ends and encoding included).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "sweep/case_parameters.h"

namespace sweep {

struct TemplatePiece {
  std::string text;       // literal bytes, braces already undoubled
  std::string name;       // the placeholder after the text; empty for none
  int line = 0;           // where the placeholder's "{" stands, from 1
  int column = 0;         // in bytes, from 1
};

struct Template {
  std::vector<TemplatePiece> pieces;
};

// Parses text. False with "line L, column C: message" in *err for an
// unclosed "{", a "}" that no "{" opens, or a placeholder that is no name.
bool parse_template(const std::string& text, Template& parsed, std::string* err);

// The text with each placeholder replaced by its value (every name must be
// in values).
std::string fill_template(const Template& parsed, const std::map<std::string, std::string>& values);

}  // namespace sweep
