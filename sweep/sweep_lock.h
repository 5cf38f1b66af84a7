// One run of a case file at a time: run and submit hold the lock
// <casefile>.sweep/run.lck while they work on the study, so that a second
// one is refused at once rather than finding the first one's cases busy.
// It is korva's run lock, file and rule alike: a lock whose process is gone
// from this host is stale and taken over. The array tasks of a submitted
// sweep run many at once by design and take no such lock.
#pragma once

#include <string>

#include "xeq/run_lock.h"

namespace sweep {

// The lock held, released when it goes out of scope.
struct SweepLock {
  RunLock held;
  SweepLock() = default;
  SweepLock(const SweepLock&) = delete;
  SweepLock& operator=(const SweepLock&) = delete;
  ~SweepLock() { release_run_lock(held); }
};

// Takes the lock of the case file's sweep folder (made when it is not
// there) into lock. False with "Error: study.txt is being run by process
// 4242 on host ws17 since ..." in err when another run holds it; true
// without a lock when none can be made there, as the records then cannot
// either.
bool take_sweep_lock(const std::string& case_file, SweepLock& lock, std::string* err);

}  // namespace sweep
