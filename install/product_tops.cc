/*
 * Looks up an installation top in two steps: a version-string code yields a registry key, and the
 * value is then read from that key's subkey. Both public readers go through one helper and differ
 * just in the code they pass. The product reader therefore follows the current product mode, while
 * the base reader ignores it.
 */
#include "install/product_tops.h"

#include <cstdio>

#include "install/version.h"
#include "platform/platform.h"

namespace {

constexpr const char* kSubkey = "\\ksim";
constexpr const char* kValueName = "kortop";
constexpr std::size_t kKeyBufferSize = 128;

// The top under the key of ZEVER_GET_VSTRINGS code key_code. The key is
// opened and closed anew on every call.
int read_top(int key_code, std::string& buffer, int size) {
  // Cleared before the first check, so that each failing return leaves the buffer empty.
  buffer.clear();
  const char* product_key = nullptr;
  ZEVER_GET_VSTRINGS(key_code, &product_key);
  const std::string key = std::string(product_key) + kSubkey;
  // The longest key accepted has 127 characters. Sizes below 1 must stop here, because the cast
  // below would turn -1 into a huge limit.
  if (key.size() >= kKeyBufferSize || size <= 0) return 1;
  std::string top;
  if (!platform::registry_read_hklm(key, kValueName, std::size_t(size), top)) return 1;
  buffer = top;
  return 0;
}

}  // namespace

int read_product_top(std::string& buffer, int size) { return read_top(3, buffer, size); }

int read_base_top(std::string& buffer, int size) { return read_top(8, buffer, size); }

void report_registry_file() {
  const std::string file = platform::registry_file_name();
  if (file.empty()) return;
  std::fputs("korva: the registry file read was ", stderr);
  std::fwrite(file.data(), 1, file.size(), stderr);
  std::fputc('\n', stderr);
}
