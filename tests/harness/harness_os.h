// What the harness needs from each platform (harness-posix.cc,
// harness-win32.cc); for the harness's own files only.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "tests/harness/harness.h"

namespace harness {

// <binary dir>/scratch: the test directories, the captured streams and the
// posix registry file live below it.
std::string scratch_root();

// Writes the file's bytes; false when it cannot be written whole. For the
// places where a failed assertion cannot stop a test: before main, and in the
// threads that start programs.
bool write_bytes(const std::string& path, const std::string& bytes);

namespace os {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

// A unix path of the build in the platform's form ("/x/y" is "Z:\x\y" under
// Wine).
std::string native_path(const std::string& unix_path);
// The key of each top and the top a test wants in it.
using RegistryTop = std::pair<const char*, const std::optional<std::string>*>;
inline std::array<RegistryTop, 3> registry_tops(const Registry& registry) {
  return {{{kProductKey, &registry.product_top},
           {kCompanionKey, &registry.companion_top},
           {kBaseKey, &registry.base_top}}};
}

// The answering of run_answering, shared by both platforms: the prompts
// answered so far, when the last one was, and the verdict.
struct Answering {
  std::string prompt;
  std::string answer;
  double stall_seconds = 0;
  double last_progress = 0;  // seconds on the caller's clock
  AnsweredRun* run = nullptr;
};
// Looks at the standard error written so far at time now: text to write to
// the program's standard input (empty for none), or false when it stalled
// and its standard input is to be closed.
bool answer_step(Answering& answering, const std::string& err_so_far, double now, std::string& to_write);

// run_program, with answering run_answering, and with an out_file
// run_program_into.
ProcessResult run_child(const std::string& program, const std::vector<std::string>& args, const std::string& cwd,
                        const EnvChanges& env, const std::string& stdin_text, Answering* answering,
                        const std::string& out_file = "");

// Makes the test process start from "no registry".
void start_registry();
void make_executable(const std::string& path);

}  // namespace os
}  // namespace harness
