// The run lock <runid>.lck: one run of a runid at a time in a directory.
#pragma once

#include <cstdint>
#include <string>

// The lock this process holds on its runid, owned by the run driver.
struct RunLock {
  std::string path;  // empty when none is held
};

// True when the run may go on: the lock was taken into lock, or it cannot be
// made for another reason and the run goes on without one. False after the
// "in use" refusal. A fatal exit removes a lock that is held.
bool take_run_lock(const std::string& runid, RunLock& lock);

// Removes the lock when one is held.
void release_run_lock(RunLock& lock);

// What a lock file says about the run that holds it.
struct LockRecord {
  long long pid = 0;
  std::string host;
  std::string user;
  std::int64_t start = 0;  // seconds since 1970-01-01 UTC
  std::string version;
};

// The lock file's one line: the five fields separated by tabs, ended by
// "\n". Tabs and line ends inside a field become blanks.
std::string format_lock_line(const LockRecord& record);

// Reads a lock file's contents back; false unless it is exactly one line of
// five fields with a positive decimal process id, a host name and a decimal
// start time.
bool parse_lock_line(const std::string& text, LockRecord& record);
