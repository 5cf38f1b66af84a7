// The site of the end-to-end tests: an installation top holding the
// stand-ins, the registry naming it as the product's top, and a run folder
// in which korva runs; with the helpers that read back what a run left.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/harness/harness.h"

namespace harness {

struct Site {
  std::string root;  // the test's scratch directory
  std::string top;   // the installation top below root, "korva top" unless named
  std::string run;   // the working directory of the runs, "run" below root
};

// A fresh site with these parts installed, registered as the product top.
// The top's name holds a blank, as many an installation's does; a top that
// KSIM_TOPS lists cannot, so such a test names its own.
inline Site make_site(const InstallParts& parts = {}, const std::string& top_name = "korva top") {
  Site site;
  site.root = make_scratch_dir();
  site.top = join(site.root, top_name);
  site.run = join(site.root, "run");
  make_dir(site.top);
  make_dir(site.run);
  make_installation(site.top, parts);
  set_registry({.product_top = site.top, .companion_top = std::nullopt, .base_top = std::nullopt});
  return site;
}

// An input file for the stand-in engine, its directives on "standin: " lines.
inline void write_input(const std::string& path, const std::vector<std::string>& directives) {
  write_file(path, standin_input(directives));
}

// The stand-in directive of a finished run: the status line "F".
constexpr const char* kFinished = "cod KORCOD=1\\nKORRTYP=2\\n";

// A left-justified clock line of the timer ("9:05 AM Friday, September 4, 2020").
inline bool is_clock_line(const std::string& line) {
  static const std::regex clock(
      "(1[0-2]|[1-9]):[0-5][0-9] (AM|PM) (Sun|Mon|Tues|Wednes|Thurs|Fri|Satur)day, "
      "(January|February|March|April|May|June|July|August|September|October|November|December) "
      "([1-9]|[12][0-9]|3[01]), [0-9]{4}");
  return std::regex_match(line, clock);
}

inline bool is_elapsed_line(const std::string& line) {
  static const std::regex elapsed("Elapsed time: ([0-9]+ (days?|hours?|minutes?) )*[0-9]+ seconds?");
  return std::regex_match(line, elapsed);
}

// Waits until a running child has made path; false after the timeout.
inline bool wait_for(const std::string& path, int seconds = 60) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!exists(path)) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// PATH as a test gives it to korva's children.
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

// The text of lines, each ended by a text-mode line end.
inline std::string text_of(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text_mode(text);
}

inline int count_of(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

}  // namespace harness

// The fixture of every end-to-end test: a fresh site, none of the machine's
// settings, and the registry emptied again at the end.
class SiteTest : public testing::Test {
 protected:
  void SetUp() override {
    harness::clear_settings();
    site = harness::make_site();
  }
  void TearDown() override { harness::clear_registry(); }

  // A fresh site with only these parts installed, its top so named.
  void reinstall(const harness::InstallParts& parts, const std::string& top_name = "korva top") {
    site = harness::make_site(parts, top_name);
  }

  // A fresh working directory "run<suffix>" of the site, holding in.inp (empty:
  // the engine has nothing to do).
  std::string work_dir(const std::string& suffix = "") const {
    const std::string dir = harness::join(site.root, "run" + suffix);
    harness::remove_tree(dir);
    harness::make_dir(dir);
    harness::write_file(harness::join(dir, "in.inp"), "");
    return dir;
  }

  std::string in_run(const std::string& name) const { return harness::join(site.run, name); }
  std::string read(const std::string& name) const { return harness::read_file(in_run(name)); }
  bool has(const std::string& name) const { return harness::exists(in_run(name)); }
  void put(const std::string& name, const std::string& bytes) const { harness::write_file(in_run(name), bytes); }
  // The input file: stand-in directives, one a line.
  void input(const std::string& name, const std::vector<std::string>& directives) const {
    harness::write_input(in_run(name), directives);
  }

  std::string engine() const { return harness::join(harness::join(site.top, "xeq"), "ksmain.exe"); }
  std::string agent() const { return harness::join(harness::join(site.top, "xeq"), "getridof.exe"); }
  // What the stand-in recorded of its arguments in the run folder.
  std::vector<std::string> args_of(const std::string& role) const {
    return harness::read_args(in_run(role + ".args"));
  }

  // korva in the run folder.
  harness::ProcessResult korva(const std::vector<std::string>& args, const harness::EnvChanges& env = {},
                               const std::string& stdin_text = "") const {
    return harness::run_korva(args, site.run, env, stdin_text);
  }

  harness::Site site;
};
