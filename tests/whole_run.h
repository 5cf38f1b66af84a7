// Helpers of the end-to-end tests that run whole korva runs: a scratch site
// (an installation, the registry naming it, a run folder), the stand-in's
// records read back, and the lines of a log.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/harness/harness.h"

namespace whole_run {

struct Site {
  std::string root;  // the test's scratch directory
  std::string top;   // the installation top, registered
  std::string run;   // the working directory of the runs
};

// A fresh installation registered as the product top, and an empty run folder.
inline Site make_site(const harness::InstallParts& parts = {}) {
  Site site;
  site.root = harness::make_scratch_dir();
  site.top = harness::join(site.root, "top");
  site.run = harness::join(site.root, "run");
  harness::make_dir(site.top);
  harness::make_dir(site.run);
  harness::make_installation(site.top, parts);
  harness::Registry registry;
  registry.product_top = site.top;
  harness::set_registry(registry);
  return site;
}

// The environment of a run that only the registry steers.
inline harness::EnvChanges clean_env() {
  return {{"KSIM_TOPS", std::nullopt},     {"xsdf", std::nullopt},
          {"uslb", std::nullopt},          {"ksini", std::nullopt},
          {"STANDIN_EXIT", std::nullopt},  {"ksdebug_exe", std::nullopt},
          {"ksdebug_project", std::nullopt}};
}

// An input file for the stand-in engine: each directive becomes a
// "standin: " line, among lines the engine ignores.
inline void write_input(const std::string& path, const std::vector<std::string>& directives) {
  harness::write_file(path, harness::standin_input(directives));
}

// The completion code of a finished run: status line "F".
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

// Waits until path exists; false after the timeout.
inline bool wait_for(const std::string& path, int seconds = 60) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!harness::exists(path)) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace whole_run
