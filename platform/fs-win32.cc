// File status, paths, the working directory and the environment.
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <mbstring.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <windows.h>

#include <cerrno>

#include "platform/platform.h"
#include "platform/system_error-win32.h"

namespace platform {

// MAX_PATH counts the closing NUL.
std::size_t path_limit() { return MAX_PATH; }

bool file_status_ok(const std::string& path) {
  struct _stat64i32 status;
  return _stat64i32(path.c_str(), &status) == 0;
}

bool reopen_stdout(const std::string& path) {
  // The runtime's own open cannot share the file for deletion, which a
  // rename needs: the file is opened here and put under the runtime's
  // descriptor of standard output. Inheritable, as the runtime's would be,
  // so that the engine writes into it too.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // From here the descriptor owns the handle, and _close ends both. CloseHandle is right only
  // where this call failed.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_TEXT | _O_WRONLY);
  if (fd < 0) {
    CloseHandle(file);
    return false;
  }
  // Text still in the buffer must go to the old destination before the descriptor is switched.
  std::fflush(stdout);
  const bool moved = _dup2(fd, _fileno(stdout)) == 0;
  // _dup2 gave standard output its own duplicate, so the first descriptor is done with whether or
  // not that worked.
  _close(fd);
  if (!moved) return false;
  // The process's standard output handle, which the engine inherits.
  SetStdHandle(STD_OUTPUT_HANDLE, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stdout))));
  return true;
}

FileStamp file_stamp(const std::string& path) {
  FileStamp stamp;
  // Asks for attributes only and shares everything, so that files others have open can be stamped
  // too. FILE_FLAG_BACKUP_SEMANTICS is what lets a folder be opened.
  HANDLE file = CreateFileA(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return stamp;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(file, &info)) {
    stamp.exists = true;
    stamp.device = info.dwVolumeSerialNumber;
    // Widened before the shift, since the halves are 32 bits each: high 1 and low 2 give
    // 4294967298.
    stamp.index = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    stamp.size = static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    // Ticks of 100 nanoseconds since 1601, not the nanoseconds since 1970 of the POSIX version, so
    // the number is good for comparing stamps but not as a time shared by both.
    stamp.modified = static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime);
  }
  CloseHandle(file);
  return stamp;
}

bool is_directory(const std::string& path) {
  struct _stat64i32 status;
  return _stat64i32(path.c_str(), &status) == 0 && (status.st_mode & _S_IFDIR) != 0;
}

// _fullpath works on the text alone, so the path need not exist. A result that does not fit in
// MAX_PATH with its NUL fails and leaves absolute unchanged.
bool absolute_path(const std::string& path, std::string& absolute) {
  char buffer[MAX_PATH];
  if (_fullpath(buffer, path.c_str(), MAX_PATH) == nullptr) return false;
  absolute = buffer;
  return true;
}

bool current_directory(std::string& directory) {
  char buffer[MAX_PATH];
  if (_getcwd(buffer, MAX_PATH) == nullptr) return false;
  directory = buffer;
  return true;
}

// Mode "w" empties the file at once, so close_rewrite has nothing left to cut here.
std::FILE* open_rewrite(const std::string& path) { return std::fopen(path.c_str(), "w"); }

bool close_rewrite(std::FILE* file) { return std::fclose(file) == 0; }

std::string text_file_bytes(const std::string& text) {
  std::string bytes;
  bytes.reserve(text.size() + text.size() / 16);
  for (const char c : text) {
    if (c == '\n') bytes.push_back('\r');
    bytes.push_back(c);
  }
  return bytes;
}

// _mbsrchr steps by the characters of the current multibyte code page, so a second byte that
// equals c is no match. The result is still an offset in bytes.
std::size_t last_char_position(const std::string& text, char c) {
  const unsigned char* start = reinterpret_cast<const unsigned char*>(text.c_str());
  const unsigned char* found = _mbsrchr(start, static_cast<unsigned char>(c));
  return found == nullptr ? std::string::npos : std::size_t(found - start);
}

bool get_env(const std::string& name, std::string& value) {
  const char* found = getenv(name.c_str());
  if (found == nullptr) return false;
  value = found;
  return true;
}

bool read_file_pieces(const std::string& path, const std::function<void(std::string_view)>& take) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    // A directory does not open as a file: access denied.
    const DWORD error = GetLastError();
    if (error == ERROR_ACCESS_DENIED && is_directory(path)) errno = EISDIR;
    else set_errno_from_system_error(error);
    return false;
  }
  char buffer[65536];
  DWORD n = 0;
  bool read_all = true;
  for (;;) {
    if (!ReadFile(file, buffer, sizeof buffer, &n, nullptr)) {
      set_errno_from_last_error();
      read_all = false;
    }
    if (!read_all || n == 0) break;
    take(std::string_view(buffer, n));
  }
  CloseHandle(file);
  return read_all;
}

bool read_small_file(const std::string& path, std::string& bytes) {
  bytes.clear();
  return read_file_pieces(path, [&](std::string_view piece) { bytes.append(piece); });
}

bool make_directory(const std::string& path) {
  // A folder made already is only looked up, as on posix.
  if (is_directory(path)) return true;
  if (CreateDirectoryA(path.c_str(), nullptr)) return true;
  const DWORD error = GetLastError();
  if (is_directory(path)) return true;
  set_errno_from_system_error(error);
  return false;
}

bool remove_directory(const std::string& path) { return RemoveDirectoryA(path.c_str()) != 0; }

bool list_directory(const std::string& path, std::vector<std::string>& names) {
  WIN32_FIND_DATAA found;
  // An empty path lists the working directory with "*"; "logs" becomes "logs\*", and "C:\" becomes
  // "C:\*" without a second separator.
  const std::string pattern = path.empty() ? "*" : (path.back() == '\\' || path.back() == '/' ? path : path + "\\") + "*";
  HANDLE find = FindFirstFileA(pattern.c_str(), &found);
  // Nothing matching the pattern is an empty list, not a failure; other errors, such as a missing
  // folder, give false.
  if (find == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;
  // FindFirstFileA has already filled in the first entry, so it is used before the next is asked
  // for.
  do {
    const std::string name = found.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(find, &found));
  FindClose(find);
  return true;
}

// A leading separator without a drive counts as absolute, and so does a drive without a separator,
// as in "C:x".
bool is_absolute_path(const std::string& path) {
  if (!path.empty() && (path[0] == '\\' || path[0] == '/')) return true;
  return path.size() >= 2 && path[1] == ':';
}

}  // namespace platform
