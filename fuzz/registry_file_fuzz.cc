// The posix registry-file reader on any bytes: never reads past them, and a
// value found is never longer than the file can spell (a UTF-16 unit of two
// bytes becomes up to three bytes of UTF-8).
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/registry_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string contents(reinterpret_cast<const char*>(data), size);
  static const char* const kKeys[] = {
      "SOFTWARE\\Korvalabs\\Korvasim\\38.0\\ksim", "SOFTWARE\\Korvalabs\\Korvabase\\38.0\\ksim", "", "a"};
  for (const char* key : kKeys) {
    std::string value;
    if (platform::registry_file_lookup(contents, key, "kortop", value) && value.size() * 2 > contents.size() * 3)
      __builtin_trap();
  }
  return 0;
}
