/*
 * Turns korva's run lock in a case file's sweep folder into a yes or no, with a message naming the
 * holder.
 */
#include "sweep/sweep_lock.h"

#include "platform/platform.h"
#include "sweep/paths.h"
#include "sweep/record.h"

namespace sweep {

bool take_sweep_lock(const std::string& case_file, SweepLock& lock, std::string* err) {
  const std::string dir = sweep_folder(case_file);
  // Made first, since the lock file lies inside it.
  platform::make_directory(dir);
  LockHolder holder;
  if (take_lock_file(in_dir(dir, "run.lck"), lock.held, holder) != LockTaken::held) return true;
  *err = "Error: " + case_file + " is being run by process " + holder.pid + " on host " + holder.host + " since " +
         holder.since;
  return false;
}

}  // namespace sweep
