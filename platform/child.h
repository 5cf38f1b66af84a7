// Child processes: one record says what to start, and the same few functions
// start a child, wait for it or for whichever of several ends first, pass
// it an interrupt and end it, for korva's engine, debugger and agent, for
// the sweep's cases and for the scheduler's tools alike. No command
// interpreter is ever involved. child-posix.cc and child-win32.cc hold all
// of it; the interrupts of this process are taken by the same files and
// reported by the waits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

#ifdef _WIN32
constexpr const char* kProgramSuffix = ".exe";
#else
constexpr const char* kProgramSuffix = "";
#endif

// What one of a child's standard streams is.
enum class StreamKind {
  inherit,  // this process's own
  empty,    // the null device
  file,     // the file named by path: read from, or for output created or emptied
  pipe,     // output only: a pipe this process reads (read_output)
};
struct ChildStream {
  StreamKind kind = StreamKind::inherit;
  std::string path;
};

// What to start. The streams' files are opened before the change of
// directory, so that relative names mean the same for both processes.
struct ChildSpec {
  std::string program;            // the program file
  std::vector<std::string> argv;  // from argv[0] on
  // The rules of the C runtime's spawn (_spawnvp): a program named without
  // a directory is looked for along PATH, and the child receives what a
  // Windows C runtime parses from argv joined by single blanks. On Windows
  // such a start is _spawnvp itself: streams inherited, this process's
  // directory, no group of its own. Without it, program is the file to
  // start, and the child receives argv as it is (on Windows each element
  // quoted into the one command line as needed).
  bool spawn_rules = false;
  std::string directory;  // empty: this process's
  ChildStream in, out, err;
  // A process group of its own (Windows: a process group and a job object
  // that holds it and everything it starts, from its first instruction),
  // so that an interrupt of the console reaches it only through
  // interrupt_child, and kill_child ends what it started too.
  bool own_group = false;
};

// A started child. On posix id is the process id (and the id of its own
// group, when group); on Windows handle is the process and job its job
// object. out and err are the read ends of the pipes asked for, else -1.
struct Child {
  long long id = 0;
  bool group = false;
  std::intptr_t handle = 0;
  std::intptr_t job = 0;
  std::intptr_t out = -1;
  std::intptr_t err = -1;
};

// How a child ended, or why it did not start.
struct ChildEnd {
  bool started = false;
  int error = 0;        // not started: why (an error of platform.h's space)
  int exit_status = 0;  // Windows: the exit code, an exception's code included
  int signal = 0;       // posix: the signal that ended it; 0 when it exited
};

// Starts a child as spec says. Standard streams are flushed first. False,
// with nothing started and the reason in *error, when it cannot be
// started.
bool start_child(const ChildSpec& spec, Child& child, int* error);

// What a wait came to.
enum class WaitResult {
  ended,        // a child ended: which one, and how
  timed_out,    // none ended in the time given
  interrupted,  // an interrupt reached this process (see take_interrupts)
};
struct Waited {
  WaitResult result = WaitResult::timed_out;
  std::size_t index = 0;  // ended: the child's index
  ChildEnd end;           // ended: how it ended
  int signal = 0;         // interrupted: SIGINT or SIGTERM (Windows: 2 for Ctrl-C, 15 for the others)
  // interrupted: it reached the children of this process's group as well
  // (posix: a terminal's Ctrl-C, sent to the whole foreground group;
  // Windows: every console event reaches every process of the console
  // that is not in a group of its own).
  bool whole_group = false;
};

// Waits at most timeout_ms (forever when negative) for one of children to
// end; release an ended child next. An interrupt already here is reported
// before an end, so that the caller starts nothing new after it.
Waited wait_any(std::vector<Child>& children, int timeout_ms);

// Asks a child and what it started to stop: SIGINT (SIGTERM when terminate)
// to its process group on posix, Ctrl-Break to its process group on
// Windows. False when the request could not be delivered.
bool interrupt_child(const Child& child, bool terminate);
// Ends a child at once, with everything it started when it has a group of
// its own.
void kill_child(const Child& child);
// Frees what an ended child holds; with kill_leftovers, first ends what it
// started and left running.
void release_child(Child& child, bool kill_leftovers);

// A stream's text beyond this is read and dropped.
constexpr std::size_t kOutputLimit = 64u << 20;
// Reads the child's pipes together until both are at their end, so that
// neither fills while the other is waited on; true when more than
// kOutputLimit bytes came on one of them.
bool read_output(Child& child, std::string& out, std::string& err);

// From now on SIGINT and SIGTERM no longer end this process (nor, on
// Windows, Ctrl-C; with every_console_event Ctrl-Break and the console's
// close too): each one is noted and ends the current or next wait with
// WaitResult::interrupted. Children start with the default handling.
void take_interrupts(bool every_console_event);
// The first interrupt that arrived (SIGINT or SIGTERM), or that
// note_interrupt noted; 0 when none.
int noted_interrupt();
// Notes an interrupt this process did not receive itself: a child that died
// of one.
void note_interrupt(int signal);
// Ends the process so that its caller sees the interrupt: posix, the
// signal's default action; Windows, exit status STATUS_CONTROL_C_EXIT.
// Streams are flushed first; the atexit handlers do not run on posix.
[[noreturn]] void end_by_interrupt(int signal);

// SIGINT or SIGTERM when the child ended by an interrupt (posix: it died of
// one; Windows: STATUS_CONTROL_C_EXIT, taken as SIGINT); else 0.
int interrupt_of(const ChildEnd& end);
// The exit status of an ended child as a shell or a batch file sees it
// (posix: 128 + signal).
int shown_status(const ChildEnd& end);
// An end other than exit status 0, as korva names it: "signal 11
// (Segmentation fault)", "exit status 3", "exception 0xC0000005"; empty for
// exit status 0.
std::string abnormal_end_text(const ChildEnd& end);

// _searchenv along PATH: the full path of the first hit, or empty.
std::string search_path(const std::string& file_name);

// --- Uses of the above (child.cc) -------------------------------------------

// Starts program with argv by the spawn rules, sharing this process's
// streams, and waits for it. An interrupt that arrives meanwhile is noted
// and passed on to the child unless it reached the child already. Not
// started: last_error() tells why as well.
ChildEnd spawn_wait(const std::string& program, const std::vector<std::string>& argv);

// Tells hook the process id of each child that spawn_wait starts, with
// context, as soon as it has started; none by default, a null hook clears it.
void set_child_started_hook(void (*hook)(long long pid, void* context), void* context);

struct Captured {
  int status = -1;         // the exit status; 128 + the signal that ended it
  std::string out;         // its standard output
  std::string err;         // its standard error
  bool truncated = false;  // more than kOutputLimit bytes came on a stream
};

// False where run_capture is not supported (Windows): there the scheduler's
// tools are not run at all.
#ifdef _WIN32
constexpr bool kCaptureAvailable = false;
#else
constexpr bool kCaptureAvailable = true;
#endif

// Runs program with exactly these arguments, looked for along PATH when
// named without a directory, standard input empty, and waits for it. False,
// with last_error() set, when it could not be started; on Windows it is not
// supported (ENOSYS).
bool run_capture(const std::string& program, const std::vector<std::string>& args, Captured& result);

}  // namespace platform
