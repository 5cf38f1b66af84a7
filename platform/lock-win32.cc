// Exclusive creation and file age, for the run lock; the lock of a file.
#include <io.h>
#include <windows.h>

#include "platform/platform.h"

namespace platform {

namespace {

// 100-nanosecond ticks since 1601 as one number.
long long ticks_of(const FILETIME& time) {
  ULARGE_INTEGER value;
  value.LowPart = time.dwLowDateTime;
  value.HighPart = time.dwHighDateTime;
  return static_cast<long long>(value.QuadPart);
}

}  // namespace

CreateResult create_exclusive(const std::string& path, const std::string& content) {
  // Others may read the lock while it is held; nobody else may write it.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                            nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) return CreateResult::exists;
    // A file being deleted, or one we may not open, still stands in the way.
    if (error == ERROR_ACCESS_DENIED && GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES)
      return CreateResult::exists;
    return CreateResult::failed;
  }
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < content.size()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(content.size() - done);
    ok = WriteFile(file, content.data() + done, chunk, &written, nullptr) && written > 0;
    done += written;
  }
  if (!CloseHandle(file)) ok = false;
  if (!ok) {
    // A half-written file would be read as someone else's lock.
    DeleteFileA(path.c_str());
    return CreateResult::failed;
  }
  return CreateResult::created;
}

bool overwrite_existing(const std::string& path, const std::string& content) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  std::size_t done = 0;
  bool ok = true;
  while (ok && done < content.size()) {
    DWORD written = 0;
    ok = WriteFile(file, content.data() + done, static_cast<DWORD>(content.size() - done), &written, nullptr) &&
         written > 0;
    done += written;
  }
  return CloseHandle(file) && ok;
}

bool file_age_seconds(const std::string& path, long long& age) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return false;
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  age = (ticks_of(now) - ticks_of(data.ftLastWriteTime)) / 10000000LL;
  // A file stamped this second may read as ahead of the clock read before.
  if (age < 0) age = 0;
  return true;
}

bool file_lock(int fd) {
  const intptr_t handle = _get_osfhandle(fd);
  if (handle == -1) return false;
  OVERLAPPED from_start = {};
  // The whole of any length the file may reach.
  return LockFileEx(reinterpret_cast<HANDLE>(handle), LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &from_start) != 0;
}

}  // namespace platform
