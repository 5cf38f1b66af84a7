#include "sweep/input_digest.h"

#include <cstdio>

#include "platform/platform.h"
#include "sweep/parallel_reads.h"
#include "sweep/stable_hash.h"
#include "xeq/command_line.h"
#include "xeq/expand_value.h"

namespace sweep {

namespace {

std::string in_folder(const std::string& folder, const std::string& name) {
  return platform::is_absolute_path(name) ? name : folder + platform::kNativeSeparator + name;
}

}  // namespace

std::vector<std::string> files_read(const std::string& folder, const std::vector<std::string>& split) {
  if (split.empty()) return {};
  RunNames names;
  split_input(split[0], names);
  std::vector<std::string> files{in_folder(folder, names.input_stem + names.input_ext)};

  // The options as korva takes them: from the first word that begins with
  // "/", every word is an option or an option's value.
  std::vector<const char*> argv{"korva"};
  for (const std::string& word : split) argv.push_back(word.c_str());
  const int argc = int(argv.size());
  RunOptions options = make_run_options();
  bool option_seen = false;
  for (int i = 2; i < argc;) {
    const std::string word = argv[std::size_t(i)];
    option_seen = option_seen || (!word.empty() && word[0] == '/');
    const int id = option_seen ? matching_option(options, word) : -1;
    int consumed = 1;
    if (id >= 0 && options[std::size_t(id)].takes_value) {
      RunOption& option = options[std::size_t(id)];
      if (const std::optional<std::string> value = find_value(argc, argv.data(), i, option.match_len, consumed)) {
        std::string expanded;
        bool cut = false;
        // A value that does not expand refuses the run: its file is then
        // of no account.
        option.value = expand_value(*value, expanded, cut, true) ? expanded : *value;
        option.set = 1;
      }
    }
    i += consumed;
  }
  complete_data_file_names(options);
  for (int id = kFirstDataFileOption; id <= kLastDataFileOption; ++id)
    if (options[std::size_t(id)].set) files.push_back(in_folder(folder, *options[std::size_t(id)].value));
  return files;
}

std::string input_digest(const std::string& folder, const std::vector<std::string>& words) {
  std::uint64_t hash = kStableHashStart;
  // Of the bytes only: the words say which files they are, and the same
  // folder may be spelt in other ways (another letter case on Windows).
  for (const std::string& path : files_read(folder, words)) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
      hash = stable_hash(std::string_view("\0missing", 8), hash);
      continue;
    }
    char buffer[1 << 16];
    unsigned long long size = 0;
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0; size += n)
      hash = stable_hash(std::string_view(buffer, n), hash);
    std::fclose(f);
    hash = stable_hash(std::string(1, '\0') + std::to_string(size), hash);
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

void forget_changed_inputs(const CaseFile& file, std::vector<Record>& records, std::size_t first) {
  read_in_parallel(records.size(), [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      Record& r = records[i];
      if (r.outcome != Outcome::done || r.digest.empty()) continue;
      const Case& c = file.cases[first + i];
      if (input_digest(file.folders[c.folder].path, split_words(c.words)) != r.digest) r.outcome = Outcome::not_run;
    }
  });
}

}  // namespace sweep
