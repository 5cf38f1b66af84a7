// The user, the host, other processes and this one on Windows.
#include <windows.h>

#include <malloc.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace platform {

bool user_name(std::string& name) {
  char buffer[256];
  DWORD size = sizeof buffer;
  if (!GetUserNameA(buffer, &size)) return false;
  name = buffer;
  return true;
}

// Falls back to "localhost" when the call fails or gives an empty name, so the result is never
// empty.
std::string host_name() {
  char buffer[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD size = sizeof buffer;
  if (!GetComputerNameA(buffer, &size) || buffer[0] == '\0') return "localhost";
  return buffer;
}

long long process_id() { return static_cast<long long>(GetCurrentProcessId()); }

bool process_alive(long long pid) {
  // Process ids are 32 bits wide here: without the upper bound the cast would cut 0x100000004 down
  // to 4 and ask about another process.
  if (pid <= 0 || pid > 0xFFFFFFFFLL) return false;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  // A process that exists but may not be opened is still alive.
  if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
  DWORD code = 0;
  // An ended process can still be opened while a handle to it remains, so opening it proves
  // nothing and the exit code decides.
  const bool alive = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  CloseHandle(process);
  return alive;
}

// Gives the creation time in whole seconds since 1970. Unlike process_alive, a process that may
// not be opened is a failure here, and start is then left as it was.
bool process_start_time(long long pid, std::int64_t& start) {
  if (pid <= 0 || pid > 0xFFFFFFFFLL) return false;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (!process) return false;
  FILETIME created, exited, kernel, user;
  const bool ok = GetProcessTimes(process, &created, &exited, &kernel, &user) != 0;
  CloseHandle(process);
  if (!ok) return false;
  ULARGE_INTEGER ticks;  // 100-nanosecond ticks since 1601
  ticks.LowPart = created.dwLowDateTime;
  ticks.HighPart = created.dwHighDateTime;
  // The subtracted ticks are those from 1601 to 1970: 116444736015000000 leaves 15000000, which
  // the division cuts to 1 second.
  start = static_cast<std::int64_t>((ticks.QuadPart - 116444736000000000ULL) / 10000000ULL);
  return true;
}

void own_open_file_table() {}

void release_free_memory() { _heapmin(); }

unsigned processor_count() {
  DWORD_PTR process_mask = 0, system_mask = 0;
  // Counts the processors this process may run on, which can be fewer than the machine has. A zero
  // mask tells nothing and goes to the system's count below.
  if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) && process_mask) {
    unsigned count = 0;
    // Each step clears the lowest set bit: 1011 becomes 1010, 1000, then 0, a count of 3.
    for (; process_mask; process_mask &= process_mask - 1) ++count;
    return count;
  }
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwNumberOfProcessors > 0 ? unsigned(info.dwNumberOfProcessors) : 1u;
}

std::string own_program_file() {
  std::vector<char> path(32768);
  const DWORD n = GetModuleFileNameA(nullptr, path.data(), DWORD(path.size()));
  // A path that does not fit is cut and the buffer's size returned, so n equal to the size is a
  // failure too.
  if (n == 0 || n >= path.size()) return "";
  return std::string(path.data(), n);
}

bool output_is_terminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

namespace {

// Which file each is: its volume and its number there.
bool same_file(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace

bool standard_output_file(std::string& path) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  BY_HANDLE_FILE_INFORMATION out_info, named_info;
  if (out == nullptr || out == INVALID_HANDLE_VALUE || GetFileType(out) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(out, &out_info))
    return false;
  char buffer[MAX_PATH + 8];
  const DWORD n = GetFinalPathNameByHandleA(out, buffer, sizeof buffer, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  // When the buffer is too small the call returns the size it needs, not a length written.
  if (n == 0 || n >= sizeof buffer) return false;
  // "\\?\C:\..." or "\\?\UNC\host\share\...": the form the other calls take
  // is "C:\..." or "\\host\share\...".
  std::string found(buffer, n);
  // The UNC form is tested first because it also begins with the shorter prefix. Dropping 7
  // characters leaves "\host\share", and the added backslash makes it "\\host\share".
  if (found.rfind("\\\\?\\UNC\\", 0) == 0) found = "\\" + found.substr(7);
  else if (found.rfind("\\\\?\\", 0) == 0) found = found.substr(4);
  if (found.size() >= MAX_PATH) return false;
  // The name is opened again to prove that it leads to the same file as the handle. Access 0 asks
  // for attributes only, and full sharing tolerates the handle already open.
  const HANDLE named = CreateFileA(found.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  const bool same = GetFileInformationByHandle(named, &named_info) && same_file(out_info, named_info);
  CloseHandle(named);
  if (same) path = found;
  return same;
}

bool output_is_utf8() {
  const UINT console = GetConsoleOutputCP();  // 0 without a console
  return (console != 0 ? console : GetACP()) == CP_UTF8;
}

double monotonic_seconds() {
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return double(count.QuadPart) / double(frequency.QuadPart);
}

double clock_seconds() {
  // 100 ns steps since 1601-01-01, which is 11644473600 s before 1970.
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  // The high half is widened before the shift, which would otherwise lose it in 32 bits.
  const unsigned long long steps = (unsigned long long)now.dwHighDateTime << 32 | now.dwLowDateTime;
  return double(steps) / 1e7 - 11644473600.0;
}

}  // namespace platform
