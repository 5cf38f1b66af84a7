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
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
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

double seconds_since(const timespec& start) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec - start.tv_sec) + double(now.tv_nsec - start.tv_nsec) / 1e9;
}

// Writes the answers due by now to answer_fd; closes it (-1) once the child
// stalls or no longer reads.
void answer_prompts(os::Answering& answering, const std::string& err_path, double now, int& answer_fd) {
  std::string to_write;
  const bool going = os::answer_step(answering, read_file(err_path), now, to_write);
  if (!going || (!to_write.empty() && write(answer_fd, to_write.data(), to_write.size()) < 0)) {
    close(answer_fd);
    answer_fd = -1;
  }
}

// Waits for the child to end, at most kTimeoutSeconds, so that a hung child
// cannot hang the test run: its process descriptor becomes readable when it
// ends. While answers are to be given it wakes every 20 ms to give those due.
// True when it ended (or no descriptor can be had: the wait that follows then
// has no limit); the child is not reaped.
bool ended_in_time(pid_t pid, os::Answering* answering, const std::string& err_path, int& answer_fd) {
  const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (pidfd < 0) return true;
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  pollfd ready{pidfd, POLLIN, 0};
  int rc = 0;
  for (;;) {
    const double now = seconds_since(start);
    if (now > kTimeoutSeconds) break;
    const bool answering_now = answering != nullptr && answer_fd >= 0;
    rc = poll(&ready, 1, answering_now ? 20 : static_cast<int>((kTimeoutSeconds - now) * 1000) + 1);
    if (rc > 0 || (rc < 0 && errno != EINTR)) break;
    if (answering_now) answer_prompts(*answering, err_path, seconds_since(start), answer_fd);
  }
  close(pidfd);
  return rc != 0;
}

// The whole of a file open for reading, from its start.
std::string read_from_start(int fd) {
  std::string bytes;
  char buffer[65536];
  for (off_t at = 0;;) {
    const ssize_t n = pread(fd, buffer, sizeof buffer, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return bytes;
    bytes.append(buffer, std::size_t(n));
    at += n;
  }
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

void kill_process(long long pid) { kill(static_cast<pid_t>(pid), SIGKILL); }

std::size_t processes_of(const std::string& program) {
  char wanted[PATH_MAX];
  if (!realpath(program.c_str(), wanted)) return 0;
  std::size_t count = 0;
  for (const std::string& entry : list_dir("/proc")) {
    if (entry.find_first_not_of("0123456789") != std::string::npos) continue;
    char exe[PATH_MAX];
    // A zombie has no program file any more: it has ended.
    const ssize_t n = readlink(("/proc/" + entry + "/exe").c_str(), exe, sizeof exe - 1);
    if (n <= 0) continue;
    exe[n] = '\0';
    count += std::strcmp(exe, wanted) == 0;
  }
  return count;
}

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

// With answering, standard input is a pipe that the poll loop writes the
// answers to.
ProcessResult os::run_child(const std::string& program, const std::vector<std::string>& args,
                            const std::string& cwd, const EnvChanges& env, const std::string& stdin_text,
                            Answering* answering, const std::string& out_file) {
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
  // Standard output goes to a file that has no name once it is open, as a
  // pipe has none: a program that asks where its output goes learns no
  // folder from the harness's own. With out_file, to that file, as a
  // shell's redirection does.
  const int out = out_file.empty() ? open(out_path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)
                                   : open(out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    ADD_FAILURE() << "cannot open " << (out_file.empty() ? out_path : out_file) << ": " << std::strerror(errno);
    return result;
  }
  if (out_file.empty()) unlink(out_path.c_str());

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

  int answers[2] = {-1, -1};  // the pipe of the answers, closed in other children
  if (answering) {
    if (pipe2(answers, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "pipe: " << std::strerror(errno);
      close(out);
      return result;
    }
    signal(SIGPIPE, SIG_IGN);  // a program that ended before its answer
  }

  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    close(out);
    return result;
  }
  if (pid == 0) {
    const int in = answering ? answers[0] : open(in_path.c_str(), O_RDONLY);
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

  if (answering) close(answers[0]);

  int wstatus = 0;
  const bool timed_out = !ended_in_time(pid, answering, err_path, answers[1]);
  if (timed_out) kill(pid, SIGKILL);
  while (waitpid(pid, &wstatus, 0) < 0) {
    if (errno != EINTR) {
      ADD_FAILURE() << "waitpid: " << std::strerror(errno);
      return result;
    }
  }
  if (answers[1] >= 0) close(answers[1]);
  if (WIFEXITED(wstatus))
    result.status = WEXITSTATUS(wstatus);
  else if (WIFSIGNALED(wstatus)) {
    result.signal = WTERMSIG(wstatus);
    result.status = 128 + result.signal;
  }
  if (out_file.empty()) result.out = read_from_start(out);
  close(out);
  result.err = read_file(err_path);
  if (timed_out) ADD_FAILURE() << program << " ran longer than " << kTimeoutSeconds << " s and was killed";
  std::remove(in_path.c_str());
  std::remove(err_path.c_str());
  return result;
}

}  // namespace harness
