// The case-file reader on any text, in a scratch folder with one subfolder
// for its cd lines: every case it gives has words, a folder it knows and the
// runid korva derives from them, and its words survive their quoting into a
// record and back.
#include <stdlib.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sweep/case_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string base = [] {
    char dir[] = "/tmp/ksweep-fuzz-XXXXXX";
    if (!mkdtemp(dir)) abort();
    mkdir((std::string(dir) + "/a b").c_str(), 0700);
    return std::string(dir);
  }();
  const std::string text(reinterpret_cast<const char*>(data), size);
  sweep::CaseFile file;
  std::vector<std::string> errors;
  sweep::parse_case_text(text, base, file, errors);
  int last_line = 0;
  for (const sweep::Case& c : file.cases) {
    const std::string joined = sweep::words_of(file, c);
    const std::vector<std::string> words = sweep::split_words(joined);
    if (words.empty() || c.folder >= file.folders.size() || c.line <= last_line) __builtin_trap();
    if (sweep::join_words(words) != joined) __builtin_trap();
    if (sweep::runid_of_words(words) != c.runid) __builtin_trap();
    last_line = c.line;
  }
  return 0;
}
