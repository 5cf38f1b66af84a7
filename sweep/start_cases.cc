/*
 * Links the cases of a file into chains and answers questions about them. A link is the index in
 * Case::start, and kNoStart ends a chain, so every walk here goes from a case towards the first of
 * its chain. link_start_cases sets the links and cuts those that form cycles; it must come before
 * the functions that walk them, which would not end on a cycle. chain_order, chain_ends and
 * chain_fellows all recognise a chain by the first case that chain_firsts finds. parse_chain_words
 * stands apart and only fills a ChainRule from words.
 */
#include "sweep/start_cases.h"

#include <algorithm>
#include <unordered_map>

#include "common/text_compare.h"
#include "platform/platform.h"
#include "sweep/case_parameters.h"
#include "sweep/paths.h"

namespace sweep {

namespace {

// A case's folder and runid, as run locks compare them.
std::string lock_name(std::size_t folder, const std::string& runid) {
  // The newline keeps the folder number apart from the runid: without it folder 1 with runid "2a"
  // and folder 12 with runid "a" would share a key.
  std::string key = std::to_string(folder) + '\n';
  for (const char ch : runid) key += ascii_lower(ch);
  return key;
}

// The cases whose start cases lead back to them are refused, each with the
// cycle from its own runid.
void refuse_cycles(CaseFile& file, std::vector<std::pair<int, std::string>>& refused) {
  // on_path marks the cases of the current walk only, seen those of finished walks.
  enum : char { unseen, on_path, seen };
  std::vector<char> mark(file.cases.size(), unseen);
  std::vector<std::size_t> path;
  for (std::size_t first = 0; first < file.cases.size(); ++first) {
    path.clear();
    std::size_t at = first;
    while (at != kNoStart && mark[at] == unseen) {
      mark[at] = on_path;
      path.push_back(at);
      at = file.cases[at].start;
    }
    // Meeting a case of this same walk means a cycle. Meeting a seen one means joining an earlier
    // walk, whose cycle, if it had one, is already reported and cut.
    if (at != kNoStart && mark[at] == on_path) {
      // The cycle is the path from at on.
      std::vector<std::size_t> cycle;
      // Cases on the path before at only lead into the cycle and keep their link: with 0 from 1, 1
      // from 2 and 2 from 1, the cycle is 1 and 2, and 0 still starts from 1.
      for (std::size_t i = path.size(); i-- > 0;) {
        cycle.insert(cycle.begin(), path[i]);
        if (path[i] == at) break;
      }
      for (std::size_t k = 0; k < cycle.size(); ++k) {
        std::string text;
        // j runs one past the last case so that the text returns to its first runid: "a from b
        // from a" for one case, "b from a from b" for the other.
        for (std::size_t j = 0; j <= cycle.size(); ++j)
          text += (j ? " from " : "") + file.cases[cycle[(k + j) % cycle.size()]].runid;
        refused.emplace_back(file.cases[cycle[k]].line, "its start cases make a cycle: " + text);
      }
      for (const std::size_t i : cycle) file.cases[i].start = kNoStart;
    }
    for (const std::size_t i : path) mark[i] = seen;
  }
}

}  // namespace

// starts must be as long as file.cases, since it is read by the same index.
void link_start_cases(CaseFile& file, const std::vector<std::string>& starts,
                      std::vector<std::pair<int, std::string>>& refused) {
  bool any = false;
  for (const std::string& s : starts) any = any || !s.empty();
  if (!any) return;
  std::unordered_map<std::string, std::size_t> by_name;
  // emplace keeps the first case when two have the same folder and runid.
  for (std::size_t i = 0; i < file.cases.size(); ++i) by_name.emplace(lock_name(file.cases[i].folder, file.cases[i].runid), i);
  for (std::size_t i = 0; i < file.cases.size(); ++i) {
    Case& c = file.cases[i];
    if (starts[i].empty()) continue;
    // The start case may stand later in the file, or be the case itself, which refuse_cycles then
    // reports as a cycle of one.
    const auto at = by_name.find(lock_name(c.folder, starts[i]));
    if (at == by_name.end())
      refused.emplace_back(c.line, "its start case " + starts[i] + " is not a case of folder " +
                                       file.folders[c.folder].shown + " in the file");
    else
      c.start = at->second;
  }
  // Cycles can be looked for only once all links are set, as a later case may close one.
  refuse_cycles(file, refused);
}

std::vector<std::size_t> chain_order(const CaseFile& file, const std::vector<std::size_t>& cases) {
  if (!has_chains(file)) return cases;
  std::vector<char> given(file.cases.size());
  for (const std::size_t i : cases) given[i] = 1;
  // The cases that start from each one, in the order given, and the cases
  // that start from none given, by the first case of their chain.
  std::unordered_map<std::size_t, std::vector<std::size_t>> next, tops;
  std::vector<std::size_t> chains;  // their first cases, in the order met
  const std::vector<std::size_t> first = chain_firsts(file);
  bool any = false;
  for (const std::size_t i : cases) {
    // A case hangs under its start case only if that one is given too; otherwise it is a top,
    // filed under its chain's first case even when that first case is not given.
    if (const std::size_t from = file.cases[i].start; from != kNoStart && given[from]) {
      next[from].push_back(i);
      any = true;
      continue;
    }
    std::vector<std::size_t>& top = tops[first[i]];
    if (top.empty()) chains.push_back(first[i]);
    // Two tops of one chain may stand apart in cases, so they need ordering even when no given
    // case starts from another.
    any = any || !top.empty();
    top.push_back(i);
  }
  if (!any) return cases;
  std::vector<std::size_t> order, path;
  order.reserve(cases.size());
  for (const std::size_t chain : chains)
    for (const std::size_t top : tops[chain]) {
      path.assign(1, top);
      while (!path.empty()) {
        const std::size_t i = path.back();
        path.pop_back();
        order.push_back(i);
        // The cases are pushed in reverse so that the first given is popped first, and each branch
        // is finished before the next: with 1 and 2 from 0, and 3 from 1, the order is 0, 1, 3, 2.
        if (const auto at = next.find(i); at != next.end()) path.insert(path.end(), at->second.rbegin(), at->second.rend());
      }
    }
  return order;
}

std::vector<std::size_t> chain_firsts(const CaseFile& file) {
  // Found once along each path of start cases.
  constexpr std::size_t kUnknown = kNoStart - 1;
  std::vector<std::size_t> first(file.cases.size(), kUnknown), path;
  for (std::size_t i = 0; i < file.cases.size(); ++i) {
    std::size_t at = i;
    path.clear();
    // The walk stops at a case whose first is known or at one without a start case. Line by line
    // the answers are then stored for the whole path, so no link is followed twice.
    while (first[at] == kUnknown && file.cases[at].start != kNoStart) {
      path.push_back(at);
      at = file.cases[at].start;
    }
    const std::size_t top = first[at] == kUnknown ? at : first[at];
    first[at] = top;
    for (const std::size_t p : path) first[p] = top;
  }
  return first;
}

std::vector<std::size_t> chain_ends(const CaseFile& file, std::size_t count) {
  const std::vector<std::size_t> first = chain_firsts(file);
  std::vector<std::size_t> ends(count);
  // Going backwards, a case takes over the end of the next one if both have the same first: firsts
  // 0, 0, 2, 2, 2 give ends 2, 2, 5, 5, 5. A chain that goes on past count ends at count. count
  // must not exceed the number of cases.
  for (std::size_t i = count; i-- > 0;) ends[i] = i + 1 < count && first[i + 1] == first[i] ? ends[i + 1] : i + 1;
  return ends;
}

std::vector<std::size_t> chain_fellows(const CaseFile& file, const std::vector<std::size_t>& cases) {
  const std::vector<std::size_t> first = chain_firsts(file);
  std::vector<char> given(file.cases.size()), chained(file.cases.size());
  for (const std::size_t i : cases) {
    given[i] = 1;
    // Marking the chain's first case marks the whole chain, side branches included. A case linked
    // to no other marks only itself and so brings in no fellows.
    chained[first[i]] = 1;
  }
  std::vector<std::size_t> fellows;
  for (std::size_t i = 0; i < file.cases.size(); ++i)
    if (!given[i] && chained[first[i]]) fellows.push_back(i);
  return fellows;
}

// err must not be null when words can be refused. rule is filled as the words are read, so after
// false it may be partly set.
bool parse_chain_words(const std::vector<std::string>& words, const std::string& base, ChainRule& rule,
                       std::string* err) {
  const auto refuse = [&](const std::string& message) {
    *err = message;
    return false;
  };
  constexpr const char* kNeeds = "chain needs NAME [/nearest] [/halve=K /template=FILE]";
  if (words.empty() || !is_parameter_name(words[0])) return refuse(kNeeds);
  rule.name = words[0];
  for (std::size_t i = 1; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (equal_ignoring_case(word, "/nearest")) {
      rule.nearest = true;
    } else if (starts_ignoring_case(word, "/halve=")) {
      const std::string k = word.substr(7);
      // The limit of two digits is tested before stoi, which therefore cannot overflow. 0 is
      // accepted and means no halving.
      if (k.empty() || k.size() > 2 || k.find_first_not_of("0123456789") != std::string::npos || std::stoi(k) > kMostHalvings)
        return refuse("/halve needs a whole number of halvings, at most " + std::to_string(kMostHalvings) + ": " + word);
      rule.halve = std::stoi(k);
    } else if (starts_ignoring_case(word, "/template=") && word.size() > 10) {
      std::string path = word.substr(10);
      // Where "/" is the separator, a path written with "\" is converted before it is tested for
      // being absolute and joined to base.
      if (platform::kNativeSeparator == '/') std::replace(path.begin(), path.end(), '\\', '/');
      rule.template_path = platform::is_absolute_path(path) ? path : in_dir(base, path);
    } else {
      return refuse(kNeeds);
    }
  }
  // Checked after the loop because /halve and /template may come in either order; /template alone
  // is accepted.
  if (rule.halve > 0 && rule.template_path.empty())
    return refuse("chain /halve=K needs /template=FILE, the template of the cases it adds");
  return true;
}

bool has_chains(const CaseFile& file) {
  return std::any_of(file.cases.begin(), file.cases.end(), [](const Case& c) { return c.start != kNoStart; });
}

}  // namespace sweep
