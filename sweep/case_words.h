// The words of a case as one string: each word quoted as korva quotes the
// arguments of its children, joined by blanks, and split back by the
// Microsoft command-line rules into the words korva receives.
#pragma once

#include <string>
#include <vector>

namespace sweep {

std::string join_words(const std::vector<std::string>& words);
std::vector<std::string> split_words(const std::string& joined);

}  // namespace sweep
