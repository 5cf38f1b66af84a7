// The claims of a submission's tasks on any names in the token folder and
// any files of other tasks. The input is split at NUL bytes: the first
// field holds the names in the token folder, a line each (none: the token
// at case 0 as a submission starts), each other field a task's file, its
// name on its first line. A task claims no case twice and none beyond the
// cases, every case it claims reads back as claimed, and from the token a
// submission starts with it claims every case once, in order.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "sweep/cluster/claim.h"

namespace {

constexpr std::size_t kCases = 20;
constexpr std::size_t kTask = 4000000000u;

void remove_tree(const std::string& path) {
  std::vector<std::string> names;
  if (!platform::list_directory(path, names)) {
    std::remove(path.c_str());
    return;
  }
  for (const std::string& name : names) remove_tree(path + "/" + name);
  platform::remove_directory(path);
}

bool usable_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.size() <= 100 && name.find('/') == std::string::npos;
}

bool write_file(const std::string& path, const std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fwrite(text.data(), 1, text.size(), f);
  return std::fclose(f) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string dir = [] {
    char scratch[] = "/tmp/ksweep-fuzz-XXXXXX";
    if (!mkdtemp(scratch)) abort();
    return std::string(scratch) + "/claims";
  }();
  std::vector<std::string> fields(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\0')
      fields.emplace_back();
    else
      fields.back() += char(data[i]);
  }

  remove_tree(dir);
  if (!sweep::start_claims(dir)) abort();
  const bool fresh = fields[0].empty();
  if (!fresh) {
    std::remove((dir + "/token/0").c_str());
    for (std::size_t from = 0; from <= fields[0].size();) {
      std::size_t end = fields[0].find('\n', from);
      if (end == std::string::npos) end = fields[0].size();
      const std::string name = fields[0].substr(from, end - from);
      if (usable_name(name)) write_file(dir + "/token/" + name, "");
      from = end + 1;
    }
  }
  const std::string own_file = "task-" + std::to_string(kTask);
  for (std::size_t i = 1; i < fields.size(); ++i) {
    const std::size_t end = fields[i].find('\n');
    const std::string name = fields[i].substr(0, end);
    if (usable_name(name) && name != own_file && name != "token")
      write_file(dir + "/" + name, end == std::string::npos ? "" : fields[i].substr(end + 1));
  }

  sweep::Claimer claimer{dir, kTask, kCases, 0};
  std::vector<std::size_t> claimed;
  std::vector<char> taken(kCases, 0);
  sweep::Claim claim = sweep::Claim::claimed;
  for (std::size_t tries = 0; tries <= kCases + 1 && claim == sweep::Claim::claimed; ++tries) {
    std::size_t index = 0;
    claim = sweep::claim_next(claimer, index);
    if (claim != sweep::Claim::claimed) break;
    if (index >= kCases || taken[index]) __builtin_trap();
    taken[index] = 1;
    claimed.push_back(index);
  }
  if (fresh) {
    if (claim != sweep::Claim::none_left || claimed.size() != kCases) __builtin_trap();
    for (std::size_t i = 0; i < kCases; ++i)
      if (claimed[i] != i) __builtin_trap();
  }
  const std::vector<std::uint32_t> claims = sweep::read_claims(dir, kCases);
  if (claims.size() != kCases) __builtin_trap();
  for (const std::size_t index : claimed)
    if (claims[index] == sweep::kUnclaimed) __builtin_trap();
  return 0;
}
