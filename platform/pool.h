// What a pool of concurrent child programs needs from the operating system:
// starting a child without waiting for it, waiting for whichever of several
// ends first, passing an interrupt on to them, and the few facts about this
// process that ksweep uses. No command interpreter is ever involved.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

#ifdef _WIN32
constexpr const char* kProgramSuffix = ".exe";
#else
constexpr const char* kProgramSuffix = "";
#endif

// A started child. On posix id is the process id, which is also the id of
// the child's own process group; on Windows handle is the process and job
// the job object that holds it and everything it starts.
struct Child {
  long long id = 0;
  std::intptr_t handle = 0;
  std::intptr_t job = 0;
};

// The exit status of an ended child as a shell or a batch file sees it
// (posix: 128 + signal).
int shown_status(const ChildEnd& end);

// Starts program with argv in directory, its standard input at end of file
// and its standard output and error written to the files out and err
// (created or emptied). The child receives what a Windows C runtime parses
// from argv joined by single blanks, as with spawn_wait. The child has a
// process group of its own, so that an interrupt of the console reaches it
// only through interrupt_child. False, with nothing started and errno set,
// when it cannot be started (E2BIG for a command line too long: on Windows
// longer than the 32767 characters CreateProcess takes).
bool start_child(const std::string& program, const std::vector<std::string>& argv, const std::string& directory,
                 const std::string& out, const std::string& err, Child& child);

// Waits at most timeout_ms for one of children to end. Returns its index
// (end filled in; release it next), kWaitTimeout, or kWaitInterrupt
// when an interrupt reached this process (see take_interrupts_in_wait).
constexpr int kWaitTimeout = -1;
constexpr int kWaitInterrupt = -2;
int wait_any(std::vector<Child>& children, int timeout_ms, ChildEnd& end);

// Asks a child and what it started to stop: SIGINT (SIGTERM when terminate)
// to its process group on posix, Ctrl-Break to its process group on
// Windows. False when the request could not be delivered.
bool interrupt_child(const Child& child, bool terminate);
// Ends a child and everything it started at once.
void kill_child(const Child& child);
// Frees what an ended child holds; with kill_leftovers, first ends what it
// started and left running.
void release_child(Child& child, bool kill_leftovers);

// From now on SIGINT and SIGTERM (Ctrl-C, Ctrl-Break and the console's
// close on Windows) no longer end this process: they end the current or
// next wait_any with kWaitInterrupt instead. Children start with the
// default handling.
// Unlike catch_interrupts, which notes an interrupt and passes it on to the
// one child being waited for, this hands it to the pool's wait.
void take_interrupts_in_wait();
// What has arrived: 0 nothing, else SIGINT or SIGTERM (on Windows 2 for
// Ctrl-C, 15 for the others).
int interrupt_received();

// The number of processors this process may use (at least 1).
unsigned processor_count();
// The full path of this process's own program file; empty when unknown.
std::string own_program_file();
// True when standard output is a terminal (a console on Windows).
bool output_is_terminal();
// Seconds on a clock that only moves forward.
double monotonic_seconds();

}  // namespace platform
