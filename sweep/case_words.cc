/*
 * Joins words into one string, each quoted on its own, and splits such a string back with the
 * platform's argument splitter.
 */
#include "sweep/case_words.h"

#include "platform/ms_cmdline.h"
#include "xeq/child_args.h"

namespace sweep {

std::string join_words(const std::vector<std::string>& words) {
  std::string joined;
  for (const std::string& word : words) {
    if (!joined.empty()) joined += ' ';
    joined += quote_argument(word);
  }
  return joined;
}

std::vector<std::string> split_words(const std::string& joined) { return platform::split_arguments(joined); }

}  // namespace sweep
