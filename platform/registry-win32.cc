// The registry read on Windows: HKEY_LOCAL_MACHINE, read only.
#include <windows.h>

#include <vector>

#include "platform/platform.h"

namespace platform {

bool registry_read_hklm(const std::string& key_path, const std::string& value_name, std::size_t size,
                        std::string& value) {
  if (size == 0 || size > 0x7fffffff) return false;
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key_path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  std::vector<char> buffer(size, '\0');
  DWORD type = 0;
  DWORD length = DWORD(size);
  const LONG status =
      RegQueryValueExA(key, value_name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &length);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return false;
  // Only a string is an installation top. A string may be stored without its
  // terminator, or hold one early: the text ends at the first NUL within the
  // data, and data that fills the whole buffer leaves no room for one.
  if (type != REG_SZ && type != REG_EXPAND_SZ) return false;
  if (length > size) return false;
  std::size_t text_length = 0;
  while (text_length < length && buffer[text_length] != '\0') ++text_length;
  if (text_length >= size) return false;
  value.assign(buffer.data(), text_length);
  return true;
}

std::string registry_file_name() { return std::string(); }

}  // namespace platform
