#include "sweep/input_digest.h"

#include <cstdio>
#include <string_view>

#include "platform/platform.h"
#include "sweep/case_file.h"
#include "sweep/paths.h"
#include "sweep/stable_hash.h"
#include "xeq/command_line.h"
#include "xeq/expand_value.h"

namespace sweep {

namespace {

std::vector<std::string> in_folder(const std::string& folder, std::vector<std::string> names) {
  for (std::string& name : names)
    if (!platform::is_absolute_path(name)) name = in_dir(folder, name);
  return names;
}

// The hash over a file's bytes and size, taken on from hash.
std::uint64_t file_hash(const std::string& path, std::uint64_t start) {
  std::uint64_t hash = start;
  unsigned long long size = 0;
  const bool read = platform::read_file_pieces(path, [&](std::string_view piece) {
    hash = stable_hash(piece, hash);
    size += piece.size();
  });
  // A file that cannot be read whole counts as missing.
  if (!read) return stable_hash(std::string_view("\0missing", 8), start);
  return stable_hash(std::string(1, '\0') + std::to_string(size), hash);
}

std::string hex(std::uint64_t hash) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

// The digest of each file. Of the bytes only: the words say which files
// they are, and the same folder may be spelt in other ways (another letter
// case on Windows).
std::vector<std::string> file_digests(const std::vector<std::string>& paths) {
  std::vector<std::string> digests;
  for (const std::string& path : paths) digests.push_back(hex(file_hash(path, kStableHashStart)));
  return digests;
}

}  // namespace

std::vector<std::string> files_named(const std::vector<std::string>& split) {
  if (split.empty()) return {};
  RunNames names;
  split_input(split[0], names);
  std::vector<std::string> files{names.input_stem + names.input_ext};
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
    if (options[std::size_t(id)].set) files.push_back(*options[std::size_t(id)].value);
  return files;
}

std::vector<std::string> files_read(const std::string& folder, const std::vector<std::string>& words) {
  return in_folder(folder, files_named(words));
}

std::string input_digest(const std::string& folder, const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& digest : file_digests(files_read(folder, words))) text += (text.empty() ? "" : " ") + digest;
  return text;
}

std::vector<std::string> changed_inputs(const std::string& folder, const std::vector<std::string>& words,
                                        const std::string& digest) {
  const std::vector<std::string> names = files_named(words), paths = in_folder(folder, names);
  const std::vector<std::string> now = file_digests(paths);
  const std::vector<std::string> then = split_words(digest);
  std::vector<std::string> changed;
  if (then.size() == now.size()) {
    for (std::size_t i = 0; i < now.size(); ++i)
      if (now[i] != then[i]) changed.push_back(names[i]);
    return changed;
  }
  // An earlier version's digest: the hash taken on from one file to the
  // next (for one file, the same as that file's).
  std::uint64_t hash = kStableHashStart;
  for (const std::string& path : paths) hash = file_hash(path, hash);
  return hex(hash) == digest ? std::vector<std::string>{} : names;
}

}  // namespace sweep
