/*
 * Turns NAME=VALUE words into a list of parameters and the list back into one quoted text. Parsing
 * appends in the order of the words and looks each name up first, so a name already in the list is
 * refused, also one from an earlier call.
 */
#include "sweep/case_parameters.h"

#include "sweep/case_words.h"

namespace sweep {

namespace {

bool begins_name(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool in_name(char c) { return begins_name(c) || (c >= '0' && c <= '9'); }

}  // namespace

bool is_parameter_name(const std::string& name) {
  if (name.empty() || !begins_name(name[0])) return false;
  for (const char c : name)
    if (!in_name(c)) return false;
  return true;
}

bool parse_parameter_words(const std::vector<std::string>& words, Parameters& params, std::string* err) {
  for (const std::string& word : words) {
    // The first '=' parts the word, so A=b=c gives A the value b=c, and A= an empty one.
    const std::size_t eq = word.find('=');
    const std::string name = word.substr(0, eq);
    if (eq == std::string::npos || !is_parameter_name(name)) {
      *err = "param needs words NAME=VALUE, NAME of letters, digits and _: " + word;
      return false;
    }
    if (parameter_value(params, name)) {
      *err = "param " + name + " is given twice for one case";
      return false;
    }
    // Words before a bad one stay in params when a later word fails.
    params.push_back(Parameter{name, word.substr(eq + 1)});
  }
  return true;
}

std::string parameters_text(const Parameters& params) {
  std::vector<std::string> words;
  for (const Parameter& p : params) words.push_back(p.name + "=" + p.value);
  return join_words(words);
}

Parameters parameters_of(const std::string& text) {
  Parameters params;
  std::string err;
  parse_parameter_words(split_words(text), params, &err);
  return params;
}

// The pointer leads into params and holds only until the vector changes.
const std::string* parameter_value(const Parameters& params, const std::string& name) {
  for (const Parameter& p : params)
    if (p.name == name) return &p.value;
  return nullptr;
}

}  // namespace sweep
