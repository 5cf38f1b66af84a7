// Children on posix: vfork and execve, with the streams, the directory and the
// process group as the record asks; waitpid for the children waited for;
// and this process's interrupts and the ends of its children taken as
// signals that are blocked and waited for (sigtimedwait), so that no
// handler runs at an arbitrary point and no id is passed an interrupt
// after it was reaped.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/child.h"
#include "platform/ms_cmdline.h"

extern char** environ;

namespace platform {

namespace {

bool InterruptsTaken = false;
volatile sig_atomic_t Noted = 0;
// The signal mask this process had before any of the signals below were
// blocked: what a child that shares this process's group starts with.
bool MaskSaved = false;
sigset_t OriginalMask;

sigset_t signal_set(std::initializer_list<int> signals) {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : signals) sigaddset(&set, s);
  return set;
}

// Blocks signals, so that they wait for sigtimedwait; the mask of before
// the first call is kept. With SIGCHLD ignored the system reaps children
// unseen and their status is lost: an ignored SIGCHLD is set back to its
// default.
void block(const sigset_t& set) {
  struct sigaction chld;
  if (sigaction(SIGCHLD, nullptr, &chld) == 0 && chld.sa_handler == SIG_IGN) std::signal(SIGCHLD, SIG_DFL);
  sigset_t previous;
  sigprocmask(SIG_BLOCK, &set, &previous);
  if (!MaskSaved) OriginalMask = previous;
  MaskSaved = true;
}

void note(int signal) {
  if (Noted == 0) Noted = signal;
}

// The interrupts are blocked and taken by the waits; a thread started
// before they were blocked may still receive one, which is then noted.
void on_interrupt(int signal) { note(signal); }

// An interrupt already pending, taken; 0 when none.
int pending_interrupt(siginfo_t& info) {
  if (!InterruptsTaken) return 0;
  const sigset_t interrupts = signal_set({SIGINT, SIGTERM});
  const timespec none{0, 0};
  const int signal = sigtimedwait(&interrupts, &info, &none);
  return signal == SIGINT || signal == SIGTERM ? signal : 0;
}

Waited interrupted(int signal, const siginfo_t& info) {
  note(signal);
  Waited waited;
  waited.result = WaitResult::interrupted;
  waited.signal = signal;
  // A terminal's Ctrl-C comes from the kernel to the whole foreground
  // group; anything else (kill, timeout) may have reached this process
  // alone.
  waited.whole_group = info.si_code == SI_KERNEL;
  return waited;
}

ChildEnd end_of_wait_status(int status) {
  ChildEnd end;
  end.started = true;
  if (WIFEXITED(status)) end.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
  return end;
}

bool is_executable_file(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The directories of PATH in order. An empty entry would mean the current
// directory, which is never searched.
std::vector<std::string> path_directories() {
  std::vector<std::string> dirs;
  const char* path = std::getenv("PATH");
  if (!path) return dirs;
  const std::string text = path;
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = text.find(':', start);
    const std::string dir = text.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    if (!dir.empty()) dirs.push_back(dir);
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return dirs;
}

// /dev/null for reading and for writing, opened once and kept: a sweep
// starts a child with an empty input for every case.
int NullDevice[2] = {-1, -1};

int null_device(bool input) {
  int& fd = NullDevice[input ? 0 : 1];
  if (fd < 0) fd = ::open("/dev/null", (input ? O_RDONLY : O_WRONLY) | O_CLOEXEC);
  return fd;
}

void close_unless_kept(int fd) {
  if (fd >= 0 && fd != NullDevice[0] && fd != NullDevice[1]) ::close(fd);
}

// The descriptor a child's stream is taken from (-1 for one inherited),
// and for a pipe the end this process reads. False, with errno set, when it
// cannot be had.
bool open_stream(const ChildStream& stream, bool input, int& fd, int& read_end) {
  fd = -1;
  read_end = -1;
  switch (stream.kind) {
    case StreamKind::inherit:
      return true;
    case StreamKind::empty:
      fd = null_device(input);
      return fd >= 0;
    case StreamKind::file:
      fd = input ? ::open(stream.path.c_str(), O_RDONLY | O_CLOEXEC)
                 : ::open(stream.path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      return fd >= 0;
    case StreamKind::pipe: {
      int ends[2];
      if (input || pipe2(ends, O_CLOEXEC) != 0) {
        if (input) errno = EINVAL;
        return false;
      }
      read_end = ends[0];
      fd = ends[1];
      return true;
    }
  }
  return false;
}

void close_if_open(int fd) {
  if (fd >= 0) ::close(fd);
}

void keep(std::string& text, bool& truncated, const char* data, std::size_t count) {
  const std::size_t room = kOutputLimit - text.size();
  if (count > room) {
    truncated = true;
    count = room;
  }
  text.append(data, count);
}

// What the child does between its fork and its exec.
struct ChildSetup {
  const int* fds;         // its standard streams, -1 for one inherited
  const char* directory;  // nullptr: this one
  bool own_group;
  sigset_t mask;
};

// Starts file as vfork does, the child sharing this process's memory until
// it execs, and so calling nothing but system calls; the pid, or -1 with
// error set. Not posix_spawn: it sets every one of the 64 signals back to
// its default in the child, two system calls each, where only the ones
// this process handles or was asked to reset need it (exec resets the
// others that have handlers, and only this file installs handlers).
pid_t spawn(const char* file, char* const* argv, const ChildSetup& setup, int& error) {
  sigset_t all, before;
  sigfillset(&all);
  // No handler may run in the child while it shares this memory.
  pthread_sigmask(SIG_SETMASK, &all, &before);
  volatile int failure = 0;
  const pid_t pid = vfork();
  if (pid == 0) {
    struct sigaction defaults;
    std::memset(&defaults, 0, sizeof defaults);
    defaults.sa_handler = SIG_DFL;
    for (const int s : {SIGINT, SIGTERM, SIGCHLD, SIGPIPE}) sigaction(s, &defaults, nullptr);
    bool ok = !setup.own_group || setpgid(0, 0) == 0;
    for (int n = 0; n < 3 && ok; ++n) {
      const int fd = setup.fds[n];
      // The stream already at its place only loses its close-on-exec.
      if (fd >= 0) ok = fd == n ? fcntl(fd, F_SETFD, 0) == 0 : dup2(fd, n) == n;
    }
    if (ok && setup.directory) ok = chdir(setup.directory) == 0;
    if (ok) {
      sigprocmask(SIG_SETMASK, &setup.mask, nullptr);
      execve(file, argv, environ);
    }
    failure = errno;
    _exit(127);
  }
  const int fork_error = errno;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (pid < 0) {
    error = fork_error;
    return -1;
  }
  // The child has exec'd or ended when vfork returns here.
  if (failure != 0) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    error = failure;
    return -1;
  }
  return pid;
}

}  // namespace

bool start_child(const ChildSpec& spec, Child& child, int* error) {
  std::fflush(nullptr);
  child = Child{};
  std::string file = spec.program;
  if (spec.spawn_rules && file.find('/') == std::string::npos) file = search_path(file);
  if (file.empty()) {
    *error = ENOENT;
    return false;
  }
  std::vector<std::string> words = spec.spawn_rules ? split_command_line(join_command_line(spec.argv)) : spec.argv;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  block(signal_set({SIGCHLD}));
  const ChildStream* streams[3] = {&spec.in, &spec.out, &spec.err};
  int fds[3] = {-1, -1, -1};
  int read_ends[3] = {-1, -1, -1};
  int rc = 0;
  for (int n = 0; n < 3 && rc == 0; ++n)
    if (!open_stream(*streams[n], n == 0, fds[n], read_ends[n])) rc = errno;

  if (rc == 0) {
    // The child gets the interrupts at their default, whatever this process
    // does with them: an ignored signal would be inherited across exec. One
    // in a group of its own starts as from a shell, nothing blocked; one
    // that shares this group keeps the mask this process was started with.
    sigset_t none;
    sigemptyset(&none);
    const ChildSetup setup{fds, spec.directory.empty() ? nullptr : spec.directory.c_str(), spec.own_group,
                           spec.own_group ? none : OriginalMask};
    child.id = spawn(file.c_str(), argv.data(), setup, rc);
  }
  for (const int fd : fds) close_unless_kept(fd);
  if (rc != 0) {
    for (const int fd : read_ends) close_if_open(fd);
    child = Child{};
    *error = rc;
    return false;
  }
  child.group = spec.own_group;
  child.out = read_ends[1];
  child.err = read_ends[2];
  return true;
}

Waited wait_any(std::vector<Child>& children, int timeout_ms) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long long deadline_ns = now.tv_sec * 1000000000LL + now.tv_nsec + timeout_ms * 1000000LL;
  const sigset_t waited = InterruptsTaken ? signal_set({SIGCHLD, SIGINT, SIGTERM}) : signal_set({SIGCHLD});
  for (;;) {
    // An interrupt already here comes before a child's end, so that the
    // caller starts no new child after it: a scheduler's SIGTERM reaches the
    // children and this process nearly together.
    siginfo_t info;
    std::memset(&info, 0, sizeof info);
    if (const int signal = pending_interrupt(info); signal != 0) return interrupted(signal, info);
    for (std::size_t i = 0; i < children.size(); ++i) {
      int status = 0;
      pid_t pid;
      while ((pid = ::waitpid(pid_t(children[i].id), &status, WNOHANG)) < 0 && errno == EINTR) {
      }
      if (pid == 0) continue;
      Waited ended;
      ended.result = WaitResult::ended;
      ended.index = i;
      if (pid > 0) {
        ended.end = end_of_wait_status(status);
      } else {
        ended.end.started = true;
        ended.end.exit_status = 128;  // the status is lost; still a started child
      }
      return ended;
    }
    long long left_ns = 1000000000LL;
    if (timeout_ms >= 0) {
      clock_gettime(CLOCK_MONOTONIC, &now);
      left_ns = deadline_ns - (now.tv_sec * 1000000000LL + now.tv_nsec);
      if (left_ns <= 0) return Waited{};
    }
    // At most a second at a time: a child's end taken by another thread's
    // wait for signals is seen at the next look.
    if (left_ns > 1000000000LL) left_ns = 1000000000LL;
    const timespec pause{time_t(left_ns / 1000000000LL), long(left_ns % 1000000000LL)};
    std::memset(&info, 0, sizeof info);
    const int signal = sigtimedwait(&waited, &info, &pause);
    if (signal == SIGINT || signal == SIGTERM) return interrupted(signal, info);
  }
}

bool interrupt_child(const Child& child, bool terminate) {
  if (child.id <= 0) return false;
  return ::kill(child.group ? -pid_t(child.id) : pid_t(child.id), terminate ? SIGTERM : SIGINT) == 0;
}

void kill_child(const Child& child) {
  if (child.id > 0) ::kill(child.group ? -pid_t(child.id) : pid_t(child.id), SIGKILL);
}

void release_child(Child& child, bool kill_leftovers) {
  // The group outlives its leader while a member lives: an engine that
  // korva left behind.
  if (kill_leftovers && child.group && child.id > 0) ::kill(-pid_t(child.id), SIGKILL);
  close_if_open(int(child.out));
  close_if_open(int(child.err));
  child = Child{};
}

bool read_output(Child& child, std::string& out, std::string& err) {
  struct pollfd fds[2] = {{int(child.out), POLLIN, 0}, {int(child.err), POLLIN, 0}};
  std::string* texts[2] = {&out, &err};
  bool truncated = false;
  char buffer[65536];
  int open_streams = 0;
  for (const pollfd& fd : fds) open_streams += fd.fd >= 0;
  while (open_streams > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        fds[i].fd = -1;  // poll skips negative descriptors
        --open_streams;
        continue;
      }
      keep(*texts[i], truncated, buffer, static_cast<std::size_t>(n));
    }
  }
  return truncated;
}

void take_interrupts(bool) {
  block(signal_set({SIGINT, SIGTERM, SIGCHLD}));
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = on_interrupt;
  action.sa_flags = SA_RESTART;
  action.sa_mask = signal_set({SIGINT, SIGTERM});
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  InterruptsTaken = true;
}

int noted_interrupt() {
  siginfo_t info;
  while (const int signal = pending_interrupt(info)) note(signal);
  return Noted;
}

void note_interrupt(int signal) { note(signal); }

void end_by_interrupt(int signal) {
  std::fflush(nullptr);
  std::signal(signal, SIG_DFL);
  const sigset_t set = signal_set({signal});
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
  _exit(128 + signal);  // not reached: the default action ends the process
}

int interrupt_of(const ChildEnd& end) {
  return end.started && (end.signal == SIGINT || end.signal == SIGTERM) ? end.signal : 0;
}

int shown_status(const ChildEnd& end) { return end.signal != 0 ? 128 + end.signal : end.exit_status; }

std::string abnormal_end_text(const ChildEnd& end) {
  if (end.signal != 0) {
    const char* name = strsignal(end.signal);
    return "signal " + std::to_string(end.signal) + (name ? std::string(" (") + name + ")" : std::string());
  }
  if (end.exit_status != 0) return "exit status " + std::to_string(end.exit_status);
  return "";
}

std::string search_path(const std::string& file_name) {
  if (file_name.empty()) return "";
  for (const std::string& dir : path_directories()) {
    const std::string candidate = dir.back() == '/' ? dir + file_name : dir + "/" + file_name;
    if (is_executable_file(candidate)) return candidate;
  }
  return "";
}

}  // namespace platform
