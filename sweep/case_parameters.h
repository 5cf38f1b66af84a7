// The parameters of a case: "param" lines of the case file, each word
// NAME=VALUE, that stand before the case's korva line.
//
//   param T=300 P=1 "FEED=crude oil"
//   korva cooler_001 /batch
#pragma once

#include <string>
#include <vector>

namespace sweep {

struct Parameter {
  std::string name;
  std::string value;
};
using Parameters = std::vector<Parameter>;

// A parameter name: a letter or "_", then letters, digits and "_".
bool is_parameter_name(const std::string& name);

// The words after "param" added to params. False with the message for a
// word that is no NAME=VALUE or a name that params holds already.
bool parse_parameter_words(const std::vector<std::string>& words, Parameters& params, std::string* err);

// "T=300 P=1": the words of a param line, each quoted as the case file's
// words are.
std::string parameters_text(const Parameters& params);

// The parameters of a text that parameters_text made.
Parameters parameters_of(const std::string& text);

// The value of name in params; null when there is none.
const std::string* parameter_value(const Parameters& params, const std::string& name);

}  // namespace sweep
