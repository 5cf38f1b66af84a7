// The run lock <runid>.lck: one run of a runid at a time in a directory.
#pragma once

#include <string>

// 0 when the lock was taken (or cannot be made for another reason, in which
// case the run goes on without one); -1 after the "in use" refusal. A taken
// lock is released at every exit of the process.
int take_run_lock(const std::string& runid);

// Removes the lock when this process holds one.
void release_run_lock();
