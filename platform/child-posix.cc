#include "platform/child-posix.h"

#include <sys/wait.h>

#include <cerrno>
#include <csignal>

namespace platform {

bool program_file(const std::string& program, std::string& file) {
  file = program.find('/') == std::string::npos ? search_path(program) : program;
  if (!file.empty()) return true;
  errno = ENOENT;
  return false;
}

void see_child_ends() {
  struct sigaction chld;
  if (sigaction(SIGCHLD, nullptr, &chld) == 0 && chld.sa_handler == SIG_IGN) std::signal(SIGCHLD, SIG_DFL);
}

std::vector<char*> argv_of(std::vector<std::string>& words) {
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return argv;
}

ChildEnd end_of_wait_status(int status) {
  ChildEnd end;
  end.started = true;
  if (WIFEXITED(status)) end.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
  return end;
}

}  // namespace platform
