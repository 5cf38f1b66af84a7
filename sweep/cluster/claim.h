// Claims of the cases of one submission by the tasks that run them: each
// task takes its next case as it goes, so that short cases pack into few
// tasks and a long case holds no block of others behind it.
//
// The claims folder holds a token, token/<i>, naming the next case to take.
// A task claims case i by renaming token/i to token/<i+1>: a rename is
// atomic, also on a shared file system, so of the tasks that race for i
// exactly one succeeds, and the others look again. No lock is held, so a
// task that dies loses nothing but its own case. (This holds for a posix
// rename, where the tasks run; Windows renames through a handle opened
// first, so two racing renames may both succeed there.) Each task then
// notes the case in its own file, task-<t> (one index a line; no other
// process writes it), before it starts it: what a task claimed and did not
// record shows which task it was lost with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sweep {

// Makes the claims folder with the token at case 0; false when it cannot.
bool start_claims(const std::string& dir);
// Removes a claims folder that no task has used (its job was refused).
void remove_claims(const std::string& dir);

struct Claimer {
  std::string dir;         // the claims folder
  std::size_t task = 0;    // the claiming task's index
  std::size_t cases = 0;   // how many cases there are to claim
  std::size_t guess = 0;   // where the token was last seen
  // Where the claim of each case ends (chain_ends, start_cases.h): a chain
  // is claimed whole. Empty: a case at a time.
  std::vector<std::size_t> ends = {};
};

enum class Claim { claimed, none_left, failed };
// Claims the next case into index (with the rest of its chain, up to
// ends[index]) and notes them in the task's file. failed
// when the token cannot be moved (or found), none_left when every case is
// taken.
Claim claim_next(Claimer& claimer, std::size_t& index);

// The task that claimed each of the cases, from the tasks' files, or
// kUnclaimed.
constexpr std::uint32_t kUnclaimed = 0xffffffffu;
std::vector<std::uint32_t> read_claims(const std::string& dir, std::size_t cases);

}  // namespace sweep
