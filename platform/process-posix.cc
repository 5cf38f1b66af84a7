// Processes, the user and the host on posix. The spawn gives the child the
// arguments a Windows C runtime would parse from the blank-joined vector, so
// that one vector reaches a child alike on both platforms.
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/child-posix.h"
#include "platform/ms_cmdline.h"
#include "platform/platform.h"

extern char** environ;

namespace platform {

namespace {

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

std::string in_directory(const std::string& dir, const std::string& name) {
  return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// The password database is read once per user a process runs as: a run asks
// for the name more than once (the run lock, the run definition).
// A failed look-up is tried again at the next call.
struct UserCache {
  bool valid = false;
  uid_t uid = 0;
  std::string name;
};
UserCache CachedUser;

bool look_up_user(uid_t uid, std::string& name) {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  if (size <= 0) size = 16384;
  std::vector<char> buffer(static_cast<std::size_t>(size));
  for (;;) {
    struct passwd entry;
    struct passwd* found = nullptr;
    const int rc = getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found);
    if (rc == ERANGE && buffer.size() < (1u << 20)) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (rc != 0 || !found || !found->pw_name || !*found->pw_name) return false;
    name = found->pw_name;
    return true;
  }
}

// The state letter and the start (clock ticks since boot) of a process, from
// /proc/<pid>/stat; false where there is no such file.
bool read_process_status(pid_t pid, char& state, unsigned long long& start_ticks) {
  std::FILE* stat = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "r");
  if (!stat) return false;
  char buffer[1024];
  const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, stat);
  std::fclose(stat);
  buffer[n] = '\0';
  // The name before the fields, in parentheses, may hold blanks and
  // parentheses: the fields start after the last ")". Field 3 is the state,
  // field 22 the start.
  const char* fields = std::strrchr(buffer, ')');
  if (!fields) return false;
  return std::sscanf(fields + 1, " %c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %*u %*u %*d %*d %*d %*d %*d %*d %llu",
                     &state, &start_ticks) == 2;
}

}  // namespace

bool user_name(std::string& name) {
  const uid_t uid = geteuid();
  UserCache& cache = CachedUser;
  if (!cache.valid || cache.uid != uid) {
    cache.valid = look_up_user(uid, cache.name);
    cache.uid = uid;
    if (!cache.valid) return false;
  }
  name = cache.name;
  return true;
}

std::string host_name() {
  char name[256];
  if (gethostname(name, sizeof name) != 0) return "localhost";
  name[sizeof name - 1] = '\0';  // a truncated name need not be terminated
  return *name ? name : "localhost";
}

long long process_id() { return static_cast<long long>(getpid()); }

bool process_alive(long long pid) {
  // 0 and negative ids name process groups, not a process.
  if (pid <= 0 || pid > INT_MAX) return false;
  if (kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return false;
  // A zombie has ended; it only waits for its parent to collect it.
  char state = 0;
  unsigned long long ticks = 0;
  return !read_process_status(static_cast<pid_t>(pid), state, ticks) || state != 'Z';
}

bool process_start_time(long long pid, std::int64_t& start) {
  if (pid <= 0 || pid > INT_MAX) return false;
  char state = 0;
  unsigned long long ticks = 0;
  if (!read_process_status(static_cast<pid_t>(pid), state, ticks)) return false;
  std::FILE* system = std::fopen("/proc/stat", "r");
  if (!system) return false;
  long long boot = -1;
  char line[256];
  while (boot < 0 && std::fgets(line, sizeof line, system))
    if (std::sscanf(line, "btime %lld", &boot) != 1) boot = -1;
  std::fclose(system);
  const long per_second = sysconf(_SC_CLK_TCK);
  if (boot < 0 || per_second <= 0) return false;
  start = boot + static_cast<std::int64_t>(ticks / static_cast<unsigned long long>(per_second));
  return true;
}

namespace {

static_assert(sizeof(pid_t) <= sizeof(sig_atomic_t), "a child's id is kept in a sig_atomic_t");

volatile sig_atomic_t NotedInterrupt = 0;
// The child spawn_wait waits for, while it has not been reaped; 0 when none.
volatile sig_atomic_t WaitedChild = 0;

void on_interrupt(int signal, siginfo_t* info, void*) {
  const int saved = errno;
  if (NotedInterrupt == 0) NotedInterrupt = signal;
  // A terminal's Ctrl-C comes from the kernel to the whole foreground
  // group; anything else (kill, timeout) may have reached korva alone. A
  // child that got it as well gets it twice, which changes nothing for a
  // child that dies of the first.
  const pid_t child = static_cast<pid_t>(WaitedChild);
  if (child > 0 && (info == nullptr || info->si_code != SI_KERNEL)) kill(child, signal);
  errno = saved;
}

sigset_t interrupt_set() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

// Told the id of each child spawn_wait starts.
struct ChildStartedHook {
  void (*hook)(long long pid, void* context) = nullptr;
  void* context = nullptr;
};

ChildStartedHook StartedHook;

ChildEnd not_started(int error) {
  ChildEnd end;
  end.error = error;
  errno = error;
  return end;
}

}  // namespace

void catch_interrupts() {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_sigaction = on_interrupt;
  // Restarted calls: the help's wait for Enter, the writes, the wait.
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  action.sa_mask = interrupt_set();
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int noted_interrupt() { return NotedInterrupt; }

void note_interrupt(int signal) {
  if (NotedInterrupt == 0) NotedInterrupt = signal;
}

void end_by_interrupt(int signal) {
  std::fflush(nullptr);
  std::signal(signal, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
  _exit(128 + signal);  // not reached: the default action ends the process
}

void set_child_started_hook(void (*hook)(long long pid, void* context), void* context) {
  StartedHook = {hook, context};
}

ChildEnd spawn_wait(const std::string& program, const std::vector<std::string>& argv) {
  std::fflush(nullptr);

  std::string file;
  if (!program_file(program, file)) return not_started(ENOENT);
  see_child_ends();
  std::vector<std::string> args = split_command_line(join_command_line(argv));
  const std::vector<char*> child_argv = argv_of(args);

  // Interrupts are held back from the start until the child's id is known,
  // so that one arriving meanwhile is passed on; the child starts with
  // korva's mask of before and with Ctrl-C and termination at their
  // default, as korva's own handling is not the child's.
  const sigset_t interrupts = interrupt_set();
  sigset_t previous;
  sigprocmask(SIG_BLOCK, &interrupts, &previous);
  posix_spawnattr_t attr;
  if (int rc = posix_spawnattr_init(&attr); rc != 0) {
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return not_started(rc);
  }
  posix_spawnattr_setsigdefault(&attr, &interrupts);
  posix_spawnattr_setsigmask(&attr, &previous);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  pid_t pid;
  const int rc = posix_spawn(&pid, file.c_str(), nullptr, &attr, child_argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return not_started(rc);
  }
  WaitedChild = pid;
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  if (StartedHook.hook) StartedHook.hook(static_cast<long long>(pid), StartedHook.context);

  // Waited for without reaping it, so that its id stays its own while the
  // handler may still pass an interrupt on.
  siginfo_t info;
  std::memset(&info, 0, sizeof info);
  while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
  // Cleared with the interrupts held back, so that none is sent to the id
  // once it is free for another process.
  sigprocmask(SIG_BLOCK, &interrupts, nullptr);
  WaitedChild = 0;
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      ChildEnd end;
      end.started = true;
      end.exit_status = 128;  // the status is lost; still a started child
      return end;
    }
  }
  return end_of_wait_status(status);
}

int interrupt_of(const ChildEnd& end) {
  return end.started && (end.signal == SIGINT || end.signal == SIGTERM) ? end.signal : 0;
}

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
    const std::string candidate = in_directory(dir, file_name);
    if (is_executable_file(candidate)) return candidate;
  }
  return "";
}

}  // namespace platform
