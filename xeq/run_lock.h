// The run lock <runid>.lck: one run of a runid at a time in a directory.
#pragma once

#include <cstdint>
#include <string>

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

// The lock this process holds on its runid, owned by the run driver.
struct RunLock {
  std::string path;   // empty when none is held
  LockRecord record;  // what the lock file says
};

// True when the run may go on: the lock was taken into lock, or it cannot be
// made for another reason and the run goes on without one. False after the
// "in use" refusal. A fatal exit removes a lock that is held.
bool take_run_lock(const std::string& runid, RunLock& lock);

// The process that holds a lock in use, as a refusal names it: "(unknown)"
// for a lock that cannot be read, since as korva prints a time.
struct LockHolder {
  std::string pid;
  std::string host;
  std::string since;
};
enum class LockTaken { taken, none, held };
// take_run_lock's rule for the lock file at path, for a program that locks
// other work than a runid (ksweep its sweep folder): taken into lock; none
// when the file cannot be made for a reason other than a holder (the caller
// goes on without a lock); held, by holder, when a live process holds it. A
// stale lock (neither its process nor the engine it names lives on this
// host) is removed, with a line on standard error, and taken.
LockTaken take_lock_file(const std::string& path, RunLock& lock, LockHolder& holder);

// Removes the lock when one is held.
void release_run_lock(RunLock& lock);

// Names the program korva has started and waits for (the engine) in the
// lock held, so that the lock is not taken for stale while that program
// lives on after korva; nothing when no lock is held.
void note_engine_started(RunLock& lock, long long pid);

// The lock file's one line: the five fields separated by tabs, then, once
// the engine runs, its process id and start time; ended by "\n". Tabs and
// line ends inside a field become blanks.
std::string format_lock_line(const LockRecord& record);

// Reads a lock file's contents back; false unless it is exactly one line of
// five fields with a positive decimal process id, a host name and a decimal
// start time, or seven with the engine's positive process id and decimal
// start time as well.
bool parse_lock_line(const std::string& text, LockRecord& record);
