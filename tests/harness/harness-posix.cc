// The harness on posix: fork and exec with captured streams, the registry
// as an export file named by KORVA_REGISTRY.
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/harness/harness.h"
#include "tests/harness/harness_os.h"

extern char** environ;

namespace harness {

const int kFatalStatus = 255;
const char* const kTextLineEnd = "\n";

namespace {

// A child that runs longer than this is taken for hung and killed.
constexpr int kTimeoutSeconds = 300;

std::string registry_path() {
  return join(scratch_root(), "registry-" + std::to_string(getpid()) + ".reg");
}

void remove_registry_file() { std::remove(registry_path().c_str()); }

// Writes the file without gtest assertions: it also runs before main.
void write_plain(const std::string& path, const std::string& bytes) {
  if (!write_bytes(path, bytes)) {
    std::fprintf(stderr, "harness: cannot write %s\n", path.c_str());
    std::abort();
  }
}

// Waits for the child to end, at most kTimeoutSeconds, so that a hung child
// cannot hang the test run: its process descriptor becomes readable when it
// ends. True when it ended (or no descriptor can be had: the wait that
// follows then has no limit); the child is not reaped.
bool ended_in_time(pid_t pid) {
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidfd < 0) return true;
  pollfd ready{pidfd, POLLIN, 0};
  int rc;
  do {
    rc = poll(&ready, 1, kTimeoutSeconds * 1000);
  } while (rc < 0 && errno == EINTR);
  close(pidfd);
  return rc != 0;
}

}  // namespace

namespace os {

std::string native_path(const std::string& unix_path) { return unix_path; }

void start_registry() {
  make_dir(scratch_root());
  write_plain(registry_path(), "");
  setenv("KORVA_REGISTRY", registry_path().c_str(), 1);
  std::atexit(remove_registry_file);
}

void make_executable(const std::string& path) {
  ASSERT_EQ(chmod(path.c_str(), 0755), 0) << path << ": " << std::strerror(errno);
}

}  // namespace os

void set_env(const std::string& name, const std::optional<std::string>& value) {
  if (value)
    setenv(name.c_str(), value->c_str(), 1);
  else
    unsetenv(name.c_str());
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

void make_dir(const std::string& path) {
  // Each missing ancestor first, as "mkdir -p" does.
  for (std::size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    const std::string prefix = path.substr(0, i);
    if (mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
      ADD_FAILURE() << "cannot make directory " << prefix << ": " << std::strerror(errno);
      return;
    }
  }
}

void remove_tree(const std::string& path) {
  nftw(
      path.c_str(),
      [](const char* name, const struct stat*, int, struct FTW*) {
        std::remove(name);
        return 0;
      },
      16, FTW_DEPTH | FTW_PHYS);
}

std::vector<std::string> list_dir(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (!d) return names;
  while (dirent* entry = readdir(d)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

void set_registry(const Registry& registry) {
  std::string text = "Windows Registry Editor Version 5.00\n\n";
  for (const auto& [key, top] : os::registry_tops(registry)) {
    if (!*top) continue;
    text += registry_section(key);
    text += "\"kortop\"=\"" + registry_escape(**top) + "\"\n\n";
  }
  write_plain(registry_path(), text);
  setenv("KORVA_REGISTRY", registry_path().c_str(), 1);
}

void clear_registry() {
  write_plain(registry_path(), "");
  setenv("KORVA_REGISTRY", registry_path().c_str(), 1);
}

std::string registry_file_line(const std::optional<std::string>& file) {
  return "korva: the registry file read was " + file.value_or(registry_path()) + "\n";
}

ProcessResult run_program(const std::string& program, const std::vector<std::string>& args,
                          const std::string& cwd, const EnvChanges& env,
                          const std::string& stdin_text) {
  ProcessResult result;
  static std::atomic<int> counter{0};  // runs may be started from several threads
  const std::string io_dir = join(scratch_root(), ".io");
  make_dir(io_dir);
  const std::string base = join(io_dir, std::to_string(getpid()) + "-" + std::to_string(++counter));
  const std::string in_path = base + ".in", out_path = base + ".out", err_path = base + ".err";
  if (!write_bytes(in_path, stdin_text)) {
    ADD_FAILURE() << "cannot write " << in_path;
    return result;
  }

  // Everything the child needs is built before the fork: after it the child
  // only makes system calls.
  std::vector<std::string> arg_texts{program};
  arg_texts.insert(arg_texts.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : arg_texts) argv.push_back(a.data());
  argv.push_back(nullptr);

  std::vector<std::string> env_texts;
  for (char** e = environ; *e; ++e) env_texts.push_back(*e);
  for (const auto& [name, value] : env) {
    const std::string prefix = name + "=";
    std::erase_if(env_texts, [&](const std::string& e) { return e.compare(0, prefix.size(), prefix) == 0; });
    if (value) env_texts.push_back(prefix + *value);
  }
  std::vector<char*> envp;
  for (std::string& e : env_texts) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    return result;
  }
  if (pid == 0) {
    const int in = open(in_path.c_str(), O_RDONLY);
    const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
      _exit(126);
    close(in);
    close(out);
    close(err);
    // The child starts as from a shell, whatever this process ignores.
    struct sigaction dfl;
    std::memset(&dfl, 0, sizeof dfl);
    dfl.sa_handler = SIG_DFL;
    sigaction(SIGINT, &dfl, nullptr);
    sigaction(SIGTERM, &dfl, nullptr);
    if (chdir(cwd.c_str()) != 0) {
      static const char msg[] = "harness: cannot enter the working directory\n";
      (void)!write(2, msg, sizeof msg - 1);
      _exit(126);
    }
    execve(argv[0], argv.data(), envp.data());
    static const char msg[] = "harness: cannot start the program\n";
    (void)!write(2, msg, sizeof msg - 1);
    _exit(127);
  }

  int wstatus = 0;
  const bool timed_out = !ended_in_time(pid);
  if (timed_out) kill(pid, SIGKILL);
  while (waitpid(pid, &wstatus, 0) < 0) {
    if (errno != EINTR) {
      ADD_FAILURE() << "waitpid: " << std::strerror(errno);
      return result;
    }
  }
  if (WIFEXITED(wstatus))
    result.status = WEXITSTATUS(wstatus);
  else if (WIFSIGNALED(wstatus))
    result.status = 128 + WTERMSIG(wstatus);
  result.out = read_file(out_path);
  result.err = read_file(err_path);
  if (timed_out) ADD_FAILURE() << program << " ran longer than " << kTimeoutSeconds << " s and was killed";
  std::remove(in_path.c_str());
  std::remove(out_path.c_str());
  std::remove(err_path.c_str());
  return result;
}

}  // namespace harness
