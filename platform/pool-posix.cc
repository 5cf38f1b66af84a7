// The pool on posix: posix_spawn into a process group of the child's own,
// waitpid for whichever child ends, and the interrupts taken as signals
// that are blocked and waited for (sigtimedwait), so that no handler runs
// at an arbitrary point.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>

#include "platform/child-posix.h"
#include "platform/ms_cmdline.h"
#include "platform/platform.h"
#include "platform/pool.h"

extern char** environ;

namespace platform {

namespace {

int Received = 0;

sigset_t waited_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGCHLD);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

int shown_status(const ChildEnd& end) { return end.signal != 0 ? 128 + end.signal : end.exit_status; }

bool start_child(const std::string& program, const std::vector<std::string>& argv, const std::string& directory,
                 const std::string& out, const std::string& err, Child& child) {
  std::fflush(nullptr);
  std::vector<std::string> args = split_command_line(join_command_line(argv));
  const std::vector<char*> child_argv = argv_of(args);

  // The streams are opened here, before the change of directory, so that
  // relative names mean the same for the parent and the child.
  const int in_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int out_fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  bool ok = in_fd >= 0 && out_fd >= 0 && err_fd >= 0;

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  if (ok) {
    posix_spawn_file_actions_adddup2(&actions, in_fd, 0);
    posix_spawn_file_actions_adddup2(&actions, out_fd, 1);
    posix_spawn_file_actions_adddup2(&actions, err_fd, 2);
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    // The child starts as from a shell: nothing blocked, SIGINT and SIGTERM
    // at their default, in a process group of its own.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, program.c_str(), &actions, &attr, child_argv.data(), environ);
    ok = error == 0;
    if (!ok) errno = error;
    child = Child{};
    child.id = pid;
  }
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  const int error = errno;
  for (const int fd : {in_fd, out_fd, err_fd})
    if (fd >= 0) ::close(fd);
  errno = error;
  return ok;
}

int wait_any(std::vector<Child>& children, int timeout_ms, ChildEnd& end) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long long deadline_ns = now.tv_sec * 1000000000LL + now.tv_nsec + timeout_ms * 1000000LL;
  const sigset_t set = waited_signals();
  for (;;) {
    // An interrupt already here comes before a child's end, so that the
    // caller starts no new child after it: a scheduler's SIGTERM reaches the
    // children and this process nearly together.
    sigset_t interrupts;
    sigemptyset(&interrupts);
    sigaddset(&interrupts, SIGINT);
    sigaddset(&interrupts, SIGTERM);
    const timespec none{0, 0};
    const int early = sigtimedwait(&interrupts, nullptr, &none);
    if (early == SIGINT || early == SIGTERM) {
      Received = early;
      return kWaitInterrupt;
    }
    int status = 0;
    const pid_t pid = ::waitpid(-1, &status, WNOHANG);
    if (pid > 0) {
      for (std::size_t i = 0; i < children.size(); ++i) {
        if (children[i].id != pid) continue;
        end = end_of_wait_status(status);
        return int(i);
      }
      continue;  // not one of these: passed over
    }
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long left_ns = deadline_ns - (now.tv_sec * 1000000000LL + now.tv_nsec);
    if (left_ns <= 0) return kWaitTimeout;
    const timespec pause{time_t(left_ns / 1000000000LL), long(left_ns % 1000000000LL)};
    const int signal = sigtimedwait(&set, nullptr, &pause);
    if (signal == SIGINT || signal == SIGTERM) {
      Received = signal;
      return kWaitInterrupt;
    }
    if (signal < 0 && errno == EAGAIN) return kWaitTimeout;
  }
}

bool interrupt_child(const Child& child, bool terminate) {
  if (child.id <= 0) return false;
  return ::kill(-pid_t(child.id), terminate ? SIGTERM : SIGINT) == 0;
}

void kill_child(const Child& child) {
  if (child.id > 0) ::kill(-pid_t(child.id), SIGKILL);
}

void release_child(Child& child, bool kill_leftovers) {
  // The group outlives its leader while a member lives: an engine that
  // korva left behind.
  if (kill_leftovers && child.id > 0) ::kill(-pid_t(child.id), SIGKILL);
  child = Child{};
}

void take_interrupts_in_wait() {
  see_child_ends();
  const sigset_t set = waited_signals();
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

int interrupt_received() { return Received; }

unsigned processor_count() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return unsigned(CPU_COUNT(&set));
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? unsigned(online) : 1u;
}

std::string own_program_file() {
  std::vector<char> path(PATH_MAX);
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || std::size_t(n) >= path.size()) return "";
  return std::string(path.data(), std::size_t(n));
}

bool output_is_terminal() { return ::isatty(1) == 1; }

double monotonic_seconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

}  // namespace platform
