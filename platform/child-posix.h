// What the posix ways of starting a child (spawn_wait, the pool, the capture
// of a tool's output) share.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

// The file to start for program: as named when it holds a "/", else the
// one found along PATH. False, with errno ENOENT, when none is found.
bool program_file(const std::string& program, std::string& file);

// With SIGCHLD ignored the system reaps children unseen and their status is
// lost: an ignored SIGCHLD is set back to its default.
void see_child_ends();

// The argv of posix_spawn: pointers into words, ended by a null pointer.
std::vector<char*> argv_of(std::vector<std::string>& words);

// How a started child ended, from the status waitpid gave.
ChildEnd end_of_wait_status(int status);

}  // namespace platform
