// The registry export read once per process: a changed file is still seen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "tests/harness/harness.h"

namespace {

constexpr const char* kKey = "SOFTWARE\\Korvalabs\\Korvasim\\38.0\\ksim";

std::string export_with(const std::string& top) {
  return "REGEDIT4\n[HKEY_LOCAL_MACHINE\\" + std::string(kKey) + "]\n\"kortop\"=\"" + top + "\"\n";
}

TEST(RegistryCache, RewrittenFileIsReadAgain) {
  const char* old = std::getenv("KORVA_REGISTRY");
  const std::string saved = old != nullptr ? old : "";
  const std::string dir = harness::make_scratch_dir();
  const std::string path = harness::join(dir, "registry.reg");
  setenv("KORVA_REGISTRY", path.c_str(), 1);
  std::string value;
  // Values of one length, written at once: the file's size and its clock
  // second stay the same from one write to the next.
  for (const char* top : {"/opt/a", "/opt/b", "/opt/c"}) {
    harness::write_file(path, export_with(top));
    for (int again = 0; again < 2; ++again) {
      ASSERT_TRUE(platform::registry_read_hklm(kKey, "kortop", 256, value)) << top;
      EXPECT_EQ(value, top);
    }
  }
  harness::write_file(path, "");
  EXPECT_FALSE(platform::registry_read_hklm(kKey, "kortop", 256, value));
  // Another file by the same variable.
  const std::string other = harness::join(dir, "other.reg");
  harness::write_file(other, export_with("/opt/other"));
  setenv("KORVA_REGISTRY", other.c_str(), 1);
  ASSERT_TRUE(platform::registry_read_hklm(kKey, "kortop", 256, value));
  EXPECT_EQ(value, "/opt/other");
  if (old != nullptr) setenv("KORVA_REGISTRY", saved.c_str(), 1);
  else unsetenv("KORVA_REGISTRY");
}

}  // namespace
