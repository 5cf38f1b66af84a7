// The run lock <runid>.lck: one run of a runid at a time in a directory.
#pragma once

#include <cstdint>
#include <string>

// 0 when the lock was taken (or cannot be made for another reason, in which
// case the run goes on without one); -1 after the "in use" refusal. A taken
// lock is released at every exit of the process.
int take_run_lock(const std::string& runid);

// Removes the lock when this process holds one.
void release_run_lock();

// Names the program korva has started and waits for (the engine) in the
// lock this process holds, so that the lock is not taken for stale while
// that program lives on after korva; nothing when no lock is held.
void note_engine_started(long long pid);

// What a lock file says about the run that holds it.
struct LockRecord {
  long long pid = 0;
  std::string host;
  std::string user;
  std::int64_t start = 0;  // seconds since 1970-01-01 UTC
  std::string version;
  long long engine_pid = 0;       // 0 until the engine has started
  std::int64_t engine_start = 0;  // when it started, seconds since 1970
};

// The lock file's one line: the five fields separated by tabs, then, once
// the engine runs, its process id and start time; ended by "\n". Tabs and
// line ends inside a field become blanks.
std::string format_lock_line(const LockRecord& record);

// Reads a lock file's contents back; false unless it is exactly one line of
// five fields with a positive decimal process id, a host name and a decimal
// start time, or seven with the engine's positive process id and decimal
// start time as well.
bool parse_lock_line(const std::string& text, LockRecord& record);
