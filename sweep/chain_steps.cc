/*
 * Picks the case that a chain step can start from and builds the case halfway between that start
 * and a failed one. Distance is measured on the chain's parameter, read as a number from each
 * case's parameters text. An added case is named after its step, with "h" and a number, and
 * step_runid takes that name apart again.
 */
#include "sweep/chain_steps.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "sweep/case_words.h"
#include "sweep/paths.h"

namespace sweep {

namespace {

// The case's value of the chain's parameter; false when it has none that
// is a number.
bool value_of(const CaseFile& file, const Case& c, double& value) {
  const Parameters params = parameters_of(c.params);
  const std::string* text = parameter_value(params, file.chain.name);
  if (!text || text->empty()) return false;
  char* end = nullptr;
  value = std::strtod(text->c_str(), &end);
  // The whole text must be a finite number: 300K, inf and nan are refused, though value is already
  // overwritten by then.
  return *end == '\0' && std::isfinite(value);
}

}  // namespace

std::size_t nearest_done(const CaseFile& file, std::size_t index, const std::function<bool(std::size_t)>& done) {
  std::vector<std::size_t> before;
  // Follows the start links back from the case, which must not form a ring or the walk would not
  // end.
  for (std::size_t at = file.cases[index].start; at != kNoStart; at = file.cases[at].start) before.push_back(at);
  return nearest_of(file, index, before, done);
}

std::size_t nearest_of(const CaseFile& file, std::size_t index, const std::vector<std::size_t>& candidates,
                       const std::function<bool(std::size_t)>& done) {
  double target = 0, value = 0, best_distance = 0;
  if (!value_of(file, file.cases[index], target)) return kNoStart;
  std::size_t best = kNoStart;
  for (const std::size_t at : candidates) {
    if (!done(at) || !value_of(file, file.cases[at], value)) continue;
    // Strictly nearer wins, so on a tie the earlier candidate stays: for target 310, 300 listed
    // before 320 is kept.
    if (best == kNoStart || std::fabs(value - target) < best_distance) {
      best = at;
      best_distance = std::fabs(value - target);
    }
  }
  return best;
}

std::string step_runid(const std::string& added_runid) {
  // For c1h2 the last non-digit is the h, which leaves c1; c1h and h2 both give an empty string.
  const std::size_t h = added_runid.find_last_not_of("0123456789");
  if (h == std::string::npos || h == 0 || h + 1 == added_runid.size() || added_runid[h] != 'h') return "";
  return added_runid.substr(0, h);
}

std::string number_text(double value) {
  char text[400];  // the largest double in full
  // Stops at the fewest decimals that read back as the same double: 312.5 fails as 312 and passes
  // as 312.5.
  for (int decimals = 0; decimals <= 17; ++decimals) {
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  return text;
}

std::string added_input_name(const ChainRule& rule, const std::string& runid) {
  const std::string name = rule.template_path.substr(name_start(rule.template_path));
  const std::size_t dot = name.rfind('.');
  return runid + (dot == std::string::npos || dot == 0 ? "" : name.substr(dot));
}

bool halfway_case(const CaseFile& file, std::size_t failed, std::size_t from, std::size_t step, int number,
                  AddedCase& to_add) {
  const Case& f = file.cases[failed];
  double low = 0, high = 0;
  const std::vector<std::string> words = split_words(words_of(file, f));
  // These checks come before to_add is reset, so a false return leaves it as it was.
  if (start_runid_of_words(words).empty() || !value_of(file, f, high) || !value_of(file, file.cases[from], low))
    return false;
  to_add = AddedCase{};
  Case& added = to_add.c;
  added.folder = f.folder;
  added.runid = file.cases[step].runid + "h" + std::to_string(number);
  added.start = from;
  added.added = true;
  Parameters params = parameters_of(f.params);
  // From 300 to a failed 310 this gives 305; the other parameters keep the failed case's values.
  for (Parameter& p : params)
    if (p.name == file.chain.name) p.value = number_text(low + (high - low) / 2);
  added.params = parameters_text(params);
  // korva INPUT OLDRUNID NEWRUNID, then the failed case's options.
  std::vector<std::string> line{input_word(added_input_name(file.chain, added.runid)), file.cases[from].runid,
                                added.runid};
  for (std::size_t i = 3; i < words.size(); ++i) line.push_back(words[i]);
  to_add.words = join_words(line);
  return true;
}

}  // namespace sweep
