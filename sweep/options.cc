#include "sweep/options.h"

#include <algorithm>
#include <cstdlib>

#include "common/text_compare.h"
#include "platform/platform.h"
#include "xeq/command_line.h"
#include "xeq/run_options.h"

namespace sweep {

namespace {

// Where the help of an option's line begins.
constexpr std::size_t kHelpColumn = 21;

// The rule whose name word names: the name itself or the name and "=",
// in any letter case; value is then what follows "=", and has_value whether
// there is one.
const OptionRule* named(const std::string& word, const OptionTable& table, std::string& value, bool& has_value) {
  for (const OptionRule& rule : table.options) {
    if (!rule.name || !starts_ignoring_case(word, rule.name)) continue;
    const std::size_t n = std::char_traits<char>::length(rule.name);
    if (word.size() > n && word[n] != '=') continue;
    has_value = word.size() > n;
    value = has_value ? word.substr(n + 1) : "";
    return &rule;
  }
  return nullptr;
}

bool valid_retry_on(const std::string& list) {
  RetryPolicy policy;
  std::string bad;
  return parse_retry_on(list, policy, bad);
}

bool valid_halt(const std::string& value) {
  HaltRule rule;
  return parse_halt(value, rule);
}

// What the option's word gives: false when the word is no such option
// after all (a flag with a value, a text without one), with err empty; or
// when its value is bad, with the message in err.
bool take(const OptionRule& rule, const std::string& word, const std::string& value, bool has_value,
          OptionValue& into, std::string* err) {
  const auto refused = [&](const std::string& message) {
    *err = "Error: " + message;
    return false;
  };
  const auto bad = [&] { return refused(std::string(rule.needs) + ": " + word); };
  // "/out needs a value: /out=...": an any_text option refuses the name
  // alone, and is named as given.
  const auto needs_value = [&] {
    const std::string name = rule.form == ValueForm::any_text ? word : rule.name;
    return refused(name + " needs a value: " + name + "=...");
  };
  switch (rule.form) {
    case ValueForm::none: return false;
    case ValueForm::flag:
      if (has_value) return false;
      into.text = rule.name;
      break;
    case ValueForm::number:
      if (!has_value || !whole_number_in(value, rule.low, rule.high, into.number)) return bad();
      break;
    case ValueForm::text:
    case ValueForm::optional_text:
      if (value.empty() && (has_value || rule.form == ValueForm::text)) return false;
      into.text = value;
      break;
    case ValueForm::needed_text:
      if (value.empty()) return needs_value();
      into.text = value;
      break;
    case ValueForm::any_text:
      if (!has_value) return needs_value();
      into.text = value;
      break;
    case ValueForm::outcomes:
    case ValueForm::halt_rule:
      if (!has_value || !(rule.form == ValueForm::outcomes ? valid_retry_on(value) : valid_halt(value))) return bad();
      into.text = value;
      break;
  }
  into.given = true;
  return true;
}

// The option's words in the usage: "/jobs=N", "/report[=FILE]", "/all".
std::string shown(const OptionRule& rule) {
  if (!rule.name) return rule.value_name;
  std::string text = rule.name;
  if (!rule.value_name) return text;
  return rule.form == ValueForm::optional_text ? text + "[=" + rule.value_name + "]" : text + "=" + rule.value_name;
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// The edits (a character put in, left out, changed, or two swapped) that
// make a into b.
std::size_t edits(const std::string& a, const std::string& b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

std::string lower(std::string text) {
  for (char& c : text) c = ascii_lower(c);
  return text;
}

bool takes_value(ValueForm form) {
  return form != ValueForm::none && form != ValueForm::flag && form != ValueForm::optional_text;
}

// The option name nearest to word, as nearest_option; value tells whether
// that option is given a value ("/jobs=").
const char* nearest(const std::string& word, const OptionTable& table, bool& value) {
  const std::string name = lower(word.substr(0, word.find('=')));
  const char* nearest = nullptr;
  std::size_t fewest = 0;
  const auto consider = [&](const char* candidate, bool with_value) {
    const std::size_t n = edits(name, candidate);
    if (nearest && n >= fewest) return;
    nearest = candidate;
    fewest = n;
    value = with_value;
  };
  for (const OptionRule& rule : table.options)
    if (rule.name) consider(rule.name, takes_value(rule.form));
  if (table.passes)
    for (const RunOption& option : make_run_options()) consider(option.name, option.takes_value != 0);
  // Near: a slip or two, never most of the name.
  const bool near = nearest && fewest <= 2 && fewest * 3 <= std::char_traits<char>::length(nearest);
  return near ? nearest : nullptr;
}

// "Error: unknown option /jbos=4 for ksweep run (did you mean /jobs=?)".
std::string unknown_option(const std::string& word, const OptionTable& table) {
  std::string text = "Error: unknown option " + word + " for ksweep " + (table.command ? table.command : "");
  bool value = false;
  if (const char* name = nearest(word, table, value))
    text += std::string(" (did you mean ") + name + (value ? "=" : "") + "?)";
  return text;
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// The korva words as korva checks them; false with the message in err.
bool korva_words_taken(const std::vector<std::string>& words, const OptionTable& table, std::string* err) {
  std::string message;
  std::size_t at = 0;
  if (!option_words_fault(words, message, at)) return true;
  // A word that looks like an option is one of neither ksweep's nor korva's.
  if (looks_like_option(words[at], table) && !table.passes(words[at])) *err = unknown_option(words[at], table);
  else *err = "Error: korva would refuse the words " + joined(words) + ": " + message.substr(message.find(' ') + 1);
  return false;
}

}  // namespace

bool parse_options(const std::vector<std::string>& words, const OptionTable& table, Options& options,
                   std::string* err) {
  for (const OptionRule& rule : table.options)
    if (rule.field && rule.form == ValueForm::number) (options.*rule.field).number = rule.fallback;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (table.dashes && word == "--") {
      options.passed.assign(words.begin() + long(i) + 1, words.end());
      break;
    }
    std::string value;
    bool has_value = false;
    err->clear();
    if (const OptionRule* rule = named(word, table, value, has_value)) {
      if (take(*rule, word, value, has_value, options.*rule->field, err)) {
        if (rule->for_tasks) options.task_words.push_back(word);
        continue;
      }
      if (!err->empty()) return false;
    }
    if (!options.passed.empty() || (table.passes && table.passes(word))) {
      options.passed.push_back(word);
    } else if (looks_like_option(word, table)) {
      *err = unknown_option(word, table);
      return false;
    } else if (table.most_words != 0 && options.words.size() == table.most_words) {
      *err = std::string("Error: ") + (table.too_many ? table.too_many : "one case file only") + ": " + word;
      return false;
    } else {
      options.words.push_back(word);
    }
  }
  return !table.passes || options.passed.empty() || korva_words_taken(options.passed, table, err);
}

bool looks_like_option(const std::string& word, const OptionTable& table) {
  if (word.empty() || word[0] != '/') return false;
  if (platform::kNativeSeparator != '/' || (table.is_option && table.is_option(word))) return true;
  const std::string name = word.substr(1, word.find('=') - 1);
  for (const char c : name)
    if (!(ascii_lower(c) >= 'a' && ascii_lower(c) <= 'z') && !(c >= '0' && c <= '9') && c != '-' && c != '_')
      return false;
  return !platform::file_status_ok(word);
}

bool whole_number_in(const std::string& text, long long low, long long high, long long& number) {
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  number = std::atoll(text.c_str());
  return number >= low && number <= high;
}

bool names_option(const std::string& word, const OptionTable& table) {
  std::string value;
  bool has_value = false;
  return named(word, table, value, has_value) != nullptr;
}

std::string options_usage(const OptionTable& table) {
  std::string text;
  for (const OptionRule& rule : table.options) {
    if (!rule.help) continue;
    std::string line = "  " + shown(rule);
    line.append(line.size() < kHelpColumn ? kHelpColumn - line.size() : 2, ' ');
    std::string help = rule.help;
    // A number's default is told, where its lines do not tell it already.
    if (rule.form == ValueForm::number && rule.fallback != 0 && help.find("{default}") == std::string::npos)
      help += " (default {default})";
    replace_all(help, "{default}", std::to_string(rule.fallback));
    replace_all(help, "{processors}", std::to_string(platform::processor_count()));
    replace_all(help, "\n", "\n" + std::string(kHelpColumn, ' '));
    text += line + help + "\n";
  }
  return text;
}

std::string options_synopsis(const OptionTable& table) {
  std::string text;
  for (const OptionRule& rule : table.options)
    if (rule.name) text += (text.empty() ? "" : " ") + (rule.required ? shown(rule) : "[" + shown(rule) + "]");
  return text;
}

const char* nearest_option(const std::string& word, const OptionTable& table) {
  bool value = false;
  return nearest(word, table, value);
}

RetryPolicy retry_policy(const Options& options) {
  RetryPolicy policy = default_retry_policy();
  policy.retries = std::size_t(options.retries.number);
  policy.first_wait = double(options.retry_wait.number);
  std::string bad;
  if (options.retry_on.given) parse_retry_on(options.retry_on.text, policy, bad);
  return policy;
}

HaltRule halt_rule(const Options& options) {
  HaltRule rule;
  if (options.halt.given) parse_halt(options.halt.text, rule);
  return rule;
}

}  // namespace sweep
