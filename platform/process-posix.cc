// The user, the host, other processes and this one on posix.
#include <pwd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace platform {

namespace {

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

unsigned processor_count() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return unsigned(CPU_COUNT(&set));
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? unsigned(online) : 1u;
}

void release_free_memory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

// ThreadSanitizer follows one table of open files for the whole process: it
// takes one descriptor number in two tables for a race, and stops.
#if defined(__SANITIZE_THREAD__)
#define KORVA_ONE_FILE_TABLE 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KORVA_ONE_FILE_TABLE 1
#endif
#endif

void own_open_file_table() {
#if defined(__linux__) && !defined(KORVA_ONE_FILE_TABLE)
  ::unshare(CLONE_FILES);  // on failure the thread shares the table, as before
#endif
}

std::string own_program_file() {
  std::vector<char> path(PATH_MAX);
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || std::size_t(n) >= path.size()) return "";
  return std::string(path.data(), std::size_t(n));
}

bool output_is_terminal() { return ::isatty(1) == 1; }

bool standard_output_file(std::string& path) {
  struct stat out, named;
  if (::fstat(1, &out) != 0 || !S_ISREG(out.st_mode)) return false;
  std::vector<char> link(PATH_MAX);
  const ssize_t n = ::readlink("/proc/self/fd/1", link.data(), link.size());
  if (n <= 0 || std::size_t(n) >= link.size() || link[0] != '/') return false;
  // A file deleted since it was opened reads "/path (deleted)".
  const std::string found(link.data(), std::size_t(n));
  if (::stat(found.c_str(), &named) != 0 || named.st_dev != out.st_dev || named.st_ino != out.st_ino) return false;
  path = found;
  return true;
}

bool output_is_utf8() { return true; }

double monotonic_seconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double clock_seconds() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

}  // namespace platform
