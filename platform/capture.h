// Running a program and keeping what it prints: for the scheduler's command
// line tools (sbatch, squeue, scontrol, scancel), whose answers are parsed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform {

struct Captured {
  int status = -1;         // the exit status; 128 + the signal that ended it
  std::string out;         // its standard output
  std::string err;         // its standard error
  bool truncated = false;  // more than kCaptureLimit bytes came on a stream
};

// False where run_capture is not supported (Windows): there the scheduler's
// tools are not run at all.
#ifdef _WIN32
constexpr bool kCaptureAvailable = false;
#else
constexpr bool kCaptureAvailable = true;
#endif

// A stream's text beyond this is read and dropped.
constexpr std::size_t kCaptureLimit = 64u << 20;

// Runs program with exactly these arguments (no command interpreter, no
// re-quoting), standard input empty, and waits for it. A program named
// without a directory is looked for along PATH. False, with errno set, when
// it could not be started; on Windows it is not supported (ENOSYS).
bool run_capture(const std::string& program, const std::vector<std::string>& args, Captured& result);

}  // namespace platform
