#include "install/install_search.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "common/exit_status.h"
#include "install/product_tops.h"
#include "platform/platform.h"

namespace {

constexpr std::size_t kTopsTextSize = 512;  // KSIM_TOPS, a blank, the product top
constexpr std::size_t kMaxTops = 31;        // the tops taken from the list
constexpr int kListTopSize = 256;           // the scratch read of the list build
constexpr std::string_view kSeparators = " \t;";

struct InstallSearchState {
  bool tops_built = false;
  bool product_top_read = false;
  std::string tops_text;
  std::vector<std::string> tops;  // in list order, at most kMaxTops
  std::string product_top;
  std::string base_top;
  std::string result;
};

InstallSearchState InstallSearch;

bool is_separator(char c) { return kSeparators.find(c) != std::string_view::npos; }

// The whole tops at the front of text that fit in limit characters: a text
// that is too long is cut at a separator, never inside a top.
std::string_view whole_tops_within(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t cut = limit;
  while (cut > 0 && !is_separator(text[cut])) --cut;
  return text.substr(0, cut);
}

void build_tops() {
  InstallSearchState& s = InstallSearch;
  s.tops_built = true;
  s.tops_text.clear();
  std::string ksim_tops;
  if (platform::get_env("KSIM_TOPS", ksim_tops)) s.tops_text = whole_tops_within(ksim_tops, kTopsTextSize - 1);

  std::string product_top;
  if (read_product_top(product_top, kListTopSize) == 0) {
    const std::size_t joint = s.tops_text.empty() ? 0 : 1;
    // A product top that no longer fits is left out of the list; the search
    // still tries it whole right after the list.
    if (s.tops_text.size() + joint + product_top.size() <= kTopsTextSize - 1) {
      if (joint != 0) s.tops_text += ' ';
      s.tops_text += product_top;
    }
  }

  s.tops.clear();
  std::size_t at = 0;
  while (s.tops.size() < kMaxTops) {
    while (at < s.tops_text.size() && is_separator(s.tops_text[at])) ++at;
    if (at >= s.tops_text.size()) break;
    std::size_t end = at;
    while (end < s.tops_text.size() && !is_separator(s.tops_text[end])) ++end;
    s.tops.push_back(s.tops_text.substr(at, end - at));
    at = end;
  }
}

// Forms the candidate for top and name in result and tests it. A candidate
// longer than a path can be is not tried and leaves result as it was.
bool try_candidate(const std::string& top, const std::string& name) {
  const bool joint = !name.empty() && name[0] != '\\' && name[0] != '/';
  if (top.size() + (joint ? 1 : 0) + name.size() > platform::path_limit() - 1) return false;
  std::string& result = InstallSearch.result;
  result = top;
  if (joint) result += '\\';
  result += name;
  return platform::file_status_ok(result);
}

// The "@" answer: the tops joined by single blanks, as many whole tops as a
// path can hold, or the product top when there is no list.
void answer_tops() {
  InstallSearchState& s = InstallSearch;
  const std::size_t limit = platform::path_limit() - 1;
  s.result.clear();
  if (s.tops.empty()) {
    s.result = s.product_top;
    return;
  }
  for (const std::string& top : s.tops) {
    const std::size_t joint = s.result.empty() ? 0 : 1;
    if (s.result.size() + joint + top.size() > limit) break;
    if (joint != 0) s.result += ' ';
    s.result += top;
  }
}

}  // namespace

const std::string& find_install_file(const std::string& name, int* found_out) {
  InstallSearchState& s = InstallSearch;
  int unused = 0;
  int* found = found_out != nullptr ? found_out : &unused;
  *found = 1;
  s.result.clear();
  if (!s.tops_built) build_tops();

  const bool query = name == "@";
  if (!query) {
    for (const std::string& top : s.tops)
      if (try_candidate(top, name)) return s.result;
  }

  if (!s.product_top_read) {
    s.product_top_read = true;
    s.product_top.clear();
    if (read_product_top(s.product_top, int(platform::path_limit())) != 0) {
      std::fputs("Fatal: Registry entry for kortop not found.\n", stderr);
      report_registry_file();
      fatal_exit();
    }
  }

  if (query) {
    answer_tops();
    return s.result;
  }

  if (try_candidate(s.product_top, name)) return s.result;

  s.base_top.clear();
  if (read_base_top(s.base_top, int(platform::path_limit())) != 0) {
    *found = 0;
    return s.result;
  }
  if (try_candidate(s.base_top, name)) return s.result;
  *found = 0;
  return s.result;
}

void reset_install_search() { InstallSearch = InstallSearchState(); }

std::string install_name(const char* name) {
  std::string path(1, platform::kNativeSeparator);
  path += "xeq";
  path += platform::kNativeSeparator;
  path += name;
  return path;
}
