// Runs a program with its standard output and error on pipes, read together
// so that neither fills while the other is waited on.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "platform/capture.h"
#include "platform/child-posix.h"
#include "platform/platform.h"
#include "platform/pool.h"

extern char** environ;

namespace platform {

namespace {

void close_pipe(int fds[2]) {
  if (fds[0] >= 0) close(fds[0]);
  if (fds[1] >= 0) close(fds[1]);
}

// The child's actions: stdin from /dev/null, stdout and stderr to the pipes'
// write ends. The pipes' own descriptors close at the exec.
bool child_actions(posix_spawn_file_actions_t& actions, int out[2], int err[2]) {
  return posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
         posix_spawn_file_actions_adddup2(&actions, out[1], 1) == 0 &&
         posix_spawn_file_actions_adddup2(&actions, err[1], 2) == 0;
}

void keep(std::string& text, bool& truncated, const char* data, std::size_t count) {
  const std::size_t room = kCaptureLimit - text.size();
  if (count > room) {
    truncated = true;
    count = room;
  }
  text.append(data, count);
}

// Reads both pipes until both are at their end.
void drain(int out, int err, Captured& result) {
  struct pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
  std::string* texts[2] = {&result.out, &result.err};
  char buffer[65536];
  int open_streams = 2;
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
      keep(*texts[i], result.truncated, buffer, static_cast<std::size_t>(n));
    }
  }
}

}  // namespace

bool run_capture(const std::string& program, const std::vector<std::string>& args, Captured& result) {
  result = Captured{};
  std::string file;
  if (!program_file(program, file)) return false;
  see_child_ends();

  std::vector<std::string> words;
  words.reserve(args.size() + 1);
  words.push_back(program);
  words.insert(words.end(), args.begin(), args.end());
  const std::vector<char*> argv = argv_of(words);

  int out[2] = {-1, -1};
  int err[2] = {-1, -1};
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
    const int saved = errno;
    close_pipe(out);
    close_pipe(err);
    errno = saved;
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  // The tool gets interrupts at their default, whatever its caller ignores.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

  pid_t pid = -1;
  int rc = child_actions(actions, out, err) ? 0 : ENOMEM;
  if (rc == 0) rc = posix_spawn(&pid, file.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  close(out[1]);
  close(err[1]);
  if (rc != 0) {
    close(out[0]);
    close(err[0]);
    errno = rc;
    return false;
  }
  drain(out[0], err[0], result);
  close(out[0]);
  close(err[0]);

  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      result.status = 128;
      return true;
    }
  }
  result.status = shown_status(end_of_wait_status(status));
  return true;
}

}  // namespace platform
