#include "sweep/sweep_lock.h"

#include <cstdio>

#include "platform/platform.h"
#include "sweep/paths.h"
#include "sweep/record.h"

namespace sweep {

bool take_sweep_lock(const std::string& case_file, SweepLock& lock) {
  const std::string dir = sweep_folder(case_file);
  platform::make_directory(dir);
  LockHolder holder;
  if (take_lock_file(in_dir(dir, "run.lck"), lock.held, holder) != LockTaken::held) return true;
  std::fprintf(stderr, "Error: %s is being run by process %s on host %s since %s\n", case_file.c_str(),
               holder.pid.c_str(), holder.host.c_str(), holder.since.c_str());
  return false;
}

}  // namespace sweep
