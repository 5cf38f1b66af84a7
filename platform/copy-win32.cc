// Copying, joining and renaming files.
#include <windows.h>

#include <memory>

#include "platform/platform.h"
#include "platform/system_error-win32.h"

namespace platform {
namespace {

constexpr DWORD kBufferSize = 1 << 20;

// Reads from the current position of in until ReadFile succeeds with zero bytes, which is the end
// of the file. The caller lends the buffer, kBufferSize bytes long, so that a join of many parts
// allocates it once. On false the reason is still in the last error.
bool copy_rest(HANDLE in, HANDLE out, char* buffer) {
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(in, buffer, kBufferSize, &got, nullptr)) return false;
    if (got == 0) return true;
    DWORD done = 0;
    // WriteFile reports how much it took, so the rest of the block is offered again until all of
    // it is out.
    while (done < got) {
      DWORD written = 0;
      if (!WriteFile(out, buffer + done, got - done, &written, nullptr)) return false;
      done += written;
    }
  }
}

}  // namespace

bool copy_file_replace(const std::string& from, const std::string& to) {
  // FALSE lets an existing target be overwritten.
  if (CopyFileA(from.c_str(), to.c_str(), FALSE)) return true;
  set_errno_from_last_error();
  return false;
}

bool concatenate_files(const std::vector<std::string>& parts, const std::string& target) {
  // Share mode 0 keeps others from opening the target during the join.
  HANDLE out = CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    set_errno_from_last_error();
    return false;
  }
  std::unique_ptr<char[]> buffer(new char[kBufferSize]);
  for (const std::string& part : parts) {
    HANDLE in = CreateFileA(part.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (in == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      // A missing part adds nothing, so missing parts alone give an empty target and success.
      if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) continue;
      set_errno_from_system_error(error);
      CloseHandle(out);
      return false;
    }
    const bool ok = copy_rest(in, out, buffer.get());
    // Comes before CloseHandle, which may change the last error.
    if (!ok) set_errno_from_last_error();
    CloseHandle(in);
    if (!ok) {
      CloseHandle(out);
      return false;
    }
  }
  if (!CloseHandle(out)) {
    set_errno_from_last_error();
    return false;
  }
  return true;
}

bool rename_replace(const std::string& from, const std::string& to) {
  // Without the flag an existing target would make the move fail.
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  set_errno_from_last_error();
  return false;
}

}  // namespace platform
