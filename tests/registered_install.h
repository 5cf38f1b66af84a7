// A fixture of the end-to-end tests: an installation that the registry names,
// so that a request that passes its checks can run to its end, and fresh
// working directories holding the input in.inp.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/harness/harness.h"

class RegisteredInstallation : public testing::Test {
 protected:
  void SetUp() override {
    top_ = harness::make_scratch_dir("-top");
    harness::make_installation(top_);
    harness::set_registry({top_, std::nullopt, std::nullopt});
  }
  void TearDown() override { harness::clear_registry(); }

  // A fresh working directory holding in.inp (empty: the engine has nothing
  // to do).
  std::string work_dir(const std::string& suffix = "") {
    const std::string dir = harness::make_scratch_dir(suffix);
    harness::write_file(harness::join(dir, "in.inp"), "");
    return dir;
  }

  std::string top_;
};
