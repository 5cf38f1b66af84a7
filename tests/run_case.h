// A scratch run for the end-to-end tests of run preparation: a working
// directory, an installation top below a directory with a blank, registered
// as the product's top, and helpers to read back what a run left.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/harness/harness.h"

namespace run_case {

using harness::join;

// What the environment of korva's children is: PATH as a test sets it.
inline std::string path_list(const std::vector<std::string>& dirs) {
#ifdef _WIN32
  const char separator = ';';
#else
  const char separator = ':';
#endif
  std::string list;
  for (const std::string& dir : dirs) list += (list.empty() ? "" : std::string(1, separator)) + dir;
  return list;
}

// The logon name as the run definition file carries it.
inline std::string definition_user() {
  std::string name;
  if (!platform::user_name(name) || name.empty()) return "dos_user";
  return name.substr(0, 25);
}

// The text of lines, each ended by a text-mode line end.
inline std::string text_of(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return harness::text_mode(text);
}

inline int count_of(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override { install({}); }
  void TearDown() override { harness::clear_registry(); }

  // A fresh working directory and installation with these parts.
  void install(const harness::InstallParts& parts) {
    dir = harness::make_scratch_dir();
    top = join(harness::make_scratch_dir("-top"), "korva top");
    harness::make_dir(top);
    harness::make_installation(top, parts);
    harness::set_registry({.product_top = top, .companion_top = std::nullopt, .base_top = std::nullopt});
  }

  std::string file(const std::string& name) const { return join(dir, name); }
  std::string read(const std::string& name) const { return harness::read_file(file(name)); }
  bool has(const std::string& name) const { return harness::exists(file(name)); }
  void put(const std::string& name, const std::string& bytes) const { harness::write_file(file(name), bytes); }
  // The input file: stand-in directives, one a line.
  void input(const std::string& name, const std::vector<std::string>& directives) const {
    put(name, harness::standin_input(directives));
  }

  std::string engine() const { return join(join(top, "xeq"), "ksmain.exe"); }
  std::string agent() const { return join(join(top, "xeq"), "getridof.exe"); }
  std::vector<std::string> args_of(const std::string& role) const {
    return harness::read_args(file(role + ".args"));
  }

  harness::ProcessResult korva(const std::vector<std::string>& args, const harness::EnvChanges& env = {}) const {
    return harness::run_korva(args, dir, env);
  }

  std::string dir;
  std::string top;
};

}  // namespace run_case
