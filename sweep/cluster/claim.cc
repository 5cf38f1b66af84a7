#include "sweep/cluster/claim.h"

#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"
#include "sweep/paths.h"

namespace sweep {

namespace {

std::string token_dir(const std::string& dir) { return in_dir(dir, "token"); }

std::string task_file(const std::string& dir, std::size_t task) { return in_dir(dir, "task-" + std::to_string(task)); }

// A task or case number as the claim files write it: digits alone.
bool claim_number(const std::string& text, std::size_t& number) {
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  number = std::size_t(std::strtoull(text.c_str(), nullptr, 10));
  return true;
}

// The token's case: the one name of the token folder.
bool find_token(const std::string& dir, std::size_t& at) {
  std::vector<std::string> names;
  if (!platform::list_directory(token_dir(dir), names)) return false;
  for (const std::string& name : names)
    if (claim_number(name, at)) return true;
  return false;
}

// Appended and closed at once: a reader on another host of a shared file
// system sees what a writer has closed.
bool note_claim(const std::string& dir, std::size_t task, std::size_t index) {
  std::FILE* f = std::fopen(task_file(dir, task).c_str(), "ab");
  if (!f) return false;
  const std::string line = std::to_string(index) + "\n";
  const bool written = std::fwrite(line.data(), 1, line.size(), f) == line.size();
  return std::fclose(f) == 0 && written;
}

}  // namespace

bool start_claims(const std::string& dir) {
  if (!platform::make_directory(dir) || !platform::make_directory(token_dir(dir))) return false;
  std::FILE* f = std::fopen(in_dir(token_dir(dir), "0").c_str(), "wb");
  return f && std::fclose(f) == 0;
}

void remove_claims(const std::string& dir) {
  std::remove(in_dir(token_dir(dir), "0").c_str());
  platform::remove_directory(token_dir(dir));
  platform::remove_directory(dir);
}

Claim claim_next(Claimer& claimer, std::size_t& index) {
  const std::string tokens = token_dir(claimer.dir);
  // A rename that fails with the token where it was is no race: a few
  // tries, then the task gives up.
  for (int stuck = 0; stuck < 3;) {
    const std::size_t at = claimer.guess;
    if (at >= claimer.cases) return Claim::none_left;
    const std::size_t to = claimer.ends.empty() ? at + 1 : claimer.ends[at];
    if (platform::rename_replace(in_dir(tokens, std::to_string(at)), in_dir(tokens, std::to_string(to)))) {
      claimer.guess = to;
      index = at;
      // A claim the task cannot note is still its own: the case runs, and
      // its record tells.
      for (std::size_t i = at; i < to; ++i) note_claim(claimer.dir, claimer.task, i);
      return Claim::claimed;
    }
    std::size_t seen = 0;
    if (!find_token(claimer.dir, seen)) return Claim::failed;
    if (seen == at) ++stuck;
    claimer.guess = seen;
  }
  return Claim::failed;
}

std::vector<std::uint32_t> read_claims(const std::string& dir, std::size_t cases) {
  std::vector<std::uint32_t> claims(cases, kUnclaimed);
  std::vector<std::string> names;
  if (!platform::list_directory(dir, names)) return claims;
  for (const std::string& name : names) {
    std::size_t task = 0;
    if (name.compare(0, 5, "task-") != 0 || !claim_number(name.substr(5), task) || task >= kUnclaimed) continue;
    std::string text;
    if (!platform::read_small_file(in_dir(dir, name), text)) continue;
    std::size_t from = 0;
    for (std::size_t end; (end = text.find('\n', from)) != std::string::npos; from = end + 1) {
      std::size_t index = 0;
      // A line cut short by a task that died as it wrote is passed over.
      if (claim_number(text.substr(from, end - from), index) && index < cases) claims[index] = std::uint32_t(task);
    }
  }
  return claims;
}

}  // namespace sweep
