// The registry read on values the Windows registry can hold but an export
// of string values would not: no terminator, an early NUL, other types.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

namespace {

// The test key lies two levels below SOFTWARE, and RegCreateKeyExA makes the level between as
// well, so TearDown has two keys to delete.
constexpr const char* kKey = "SOFTWARE\\KorvaRegistryReadTest\\ksim";

struct RegistryRead : ::testing::Test {
  HKEY key = nullptr;
  void SetUp() override {
    // Creating a key under HKEY_LOCAL_MACHINE normally needs administrator rights; a failure here
    // is fatal, so the test body does not run.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
  }
  void TearDown() override {
    RegCloseKey(key);
    // RegDeleteKeyA refuses a key that still has subkeys, so ksim must go before its parent.
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, kKey);
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\KorvaRegistryReadTest");
  }
  void set(const char* name, DWORD type, const std::string& bytes) {
    // Exactly the given bytes are stored and no terminator is added, which is how a REG_SZ value
    // without a NUL comes about.
    ASSERT_EQ(RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(bytes.data()), DWORD(bytes.size())),
              ERROR_SUCCESS);
  }
};

TEST_F(RegistryRead, StoredForms) {
  set("terminated", REG_SZ, std::string("C:\\top", 7));
  set("bare", REG_SZ, "C:\\top");  // six bytes, no terminator
  set("early", REG_SZ, std::string("C:\\a\0junk\0", 10));
  set("expand", REG_EXPAND_SZ, std::string("%x%\\t", 6));
  set("empty", REG_SZ, "");
  set("dword", REG_DWORD, std::string("\x2f\x00\x00\x00", 4));
  set("binary", REG_BINARY, "C:\\top");
  // size counts the terminator: C:\top has six characters, so 7 is enough and 6 fails, even for
  // the value stored without a NUL.
  const struct {
    const char* name;
    std::size_t size;
    bool ok;
    const char* value;
  } kCases[] = {
      {"terminated", 260, true, "C:\\top"}, {"terminated", 7, true, "C:\\top"}, {"terminated", 6, false, ""},
      {"bare", 260, true, "C:\\top"},       {"bare", 7, true, "C:\\top"},       {"bare", 6, false, ""},
      {"early", 260, true, "C:\\a"},        {"expand", 260, true, "%x%\\t"},    {"empty", 1, true, ""},
      {"dword", 260, false, ""},            {"binary", 260, false, ""},         {"missing", 260, false, ""},
      {"terminated", 0, false, ""},
  };
  for (const auto& c : kCases) {
    std::string value = "untouched";
    EXPECT_EQ(platform::registry_read_hklm(kKey, c.name, c.size, value), c.ok) << c.name << " " << c.size;
    // A failed read must leave the caller's string as it was.
    EXPECT_EQ(value, c.ok ? c.value : "untouched") << c.name << " " << c.size;
  }
  std::string value;
  EXPECT_FALSE(platform::registry_read_hklm("SOFTWARE\\KorvaRegistryReadTest\\none", "terminated", 260, value));
}

}  // namespace
