// The registry file named by KORVA_REGISTRY: which files hold keys, and the
// fit of a value in the offered size.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace {

// Without the root key: the lookup implies it, while the file's section spells out
// HKEY_LOCAL_MACHINE.
constexpr const char* kKey = "SOFTWARE\\Korvalabs\\Korvasim\\38.0\\ksim";

// Gives each test a fresh directory and afterwards puts KORVA_REGISTRY back, or unsets it if it
// was unset, as the variable belongs to the whole process.
struct RegistryFileRead : ::testing::Test {
  std::string dir;
  std::optional<std::string> saved;
  void SetUp() override {
    if (const char* old = std::getenv("KORVA_REGISTRY")) saved = old;
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/korva-registry-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override {
    if (saved) setenv("KORVA_REGISTRY", saved->c_str(), 1);
    else unsetenv("KORVA_REGISTRY");
    // Has to come before the rmdir calls, which take only empty directories; a name the test did
    // not create just fails to be removed.
    for (const char* name : {"/registry.reg", "/fifo"}) std::remove((dir + name).c_str());
    rmdir((dir + "/dir").c_str());
    rmdir(dir.c_str());
  }
  bool read(std::size_t size, std::string& value) { return platform::registry_read_hklm(kKey, "kortop", size, value); }
  void use_registry(const char* text) {
    const std::string path = dir + "/registry.reg";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs(text, file);
    std::fclose(file);
    setenv("KORVA_REGISTRY", path.c_str(), 1);
  }
};

TEST_F(RegistryFileRead, ValueFitsTheOfferedSize) {
  use_registry("REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvalabs\\Korvasim\\38.0\\ksim]\n\"kortop\"=\"/opt/k\"\n");
  std::string value = "untouched";
  // The value has 6 characters and needs 7 bytes with its terminator: 6 is refused, 7 is the
  // smallest size that fits.
  EXPECT_FALSE(read(6, value));
  EXPECT_EQ(value, "untouched");
  EXPECT_FALSE(read(0, value));
  EXPECT_TRUE(read(7, value));
  EXPECT_EQ(value, "/opt/k");
}

TEST_F(RegistryFileRead, FilesWithoutKeys) {
  ASSERT_EQ(mkdir((dir + "/dir").c_str(), 0700), 0);
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
  // A FIFO without a writer would block a plain read for ever.
  for (const std::string& path : {dir + "/missing.reg", dir + "/dir", dir + "/fifo", std::string()}) {
    // The empty path leaves the variable set but empty, so the default file is not used in its
    // place.
    setenv("KORVA_REGISTRY", path.c_str(), 1);
    std::string value = "untouched";
    EXPECT_FALSE(read(4096, value)) << path;
    EXPECT_EQ(value, "untouched") << path;
  }
}

}  // namespace
