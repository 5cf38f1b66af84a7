// Processes, the user and the host on Windows: the C runtime's spawn and
// path search, and the Win32 user, host and process queries.
#include <windows.h>

#include <process.h>
#include <stdlib.h>

#include <csignal>
#include <cstdio>

#include "platform/platform.h"

namespace platform {

bool user_name(std::string& name) {
  char buffer[256];
  DWORD size = sizeof buffer;
  if (!GetUserNameA(buffer, &size)) return false;
  name = buffer;
  return true;
}

std::string host_name() {
  char buffer[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD size = sizeof buffer;
  if (!GetComputerNameA(buffer, &size) || buffer[0] == '\0') return "localhost";
  return buffer;
}

long long process_id() { return static_cast<long long>(GetCurrentProcessId()); }

bool process_alive(long long pid) {
  if (pid <= 0 || pid > 0xFFFFFFFFLL) return false;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  // A process that exists but may not be opened is still alive.
  if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
  DWORD code = 0;
  const bool alive = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  CloseHandle(process);
  return alive;
}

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
  start = static_cast<std::int64_t>((ticks.QuadPart - 116444736000000000ULL) / 10000000ULL);
  return true;
}

void ignore_interrupts() {
  std::signal(SIGINT, SIG_IGN);
  std::signal(SIGTERM, SIG_IGN);
}

void (*ChildStartedHook)(long long pid) = nullptr;

void set_child_started_hook(void (*hook)(long long pid)) { ChildStartedHook = hook; }

int spawn_wait(const std::string& program, const std::vector<std::string>& argv) {
  std::fflush(nullptr);
  std::vector<const char*> args;
  for (const std::string& arg : argv) args.push_back(arg.c_str());
  args.push_back(nullptr);
  // Reopening stdout (the log) also makes the runtime repoint the process's
  // standard output handle, which the child inherits: the engine's console
  // output lands in the log with nothing more done here.
  // Started without waiting, so that the child's id is known while it runs;
  // then waited for as _P_WAIT does.
  const intptr_t child = _spawnvp(_P_NOWAIT, program.c_str(), args.data());
  if (child == -1) return -1;
  if (ChildStartedHook) ChildStartedHook(static_cast<long long>(GetProcessId(reinterpret_cast<HANDLE>(child))));
  int status = 0;
  if (_cwait(&status, child, 0) == -1) return -1;
  return status;
}

std::string search_path(const std::string& file_name) {
  char buffer[MAX_PATH];
  buffer[0] = '\0';
  if (_searchenv_s(file_name.c_str(), "PATH", buffer, sizeof buffer) != 0) return "";
  return buffer;
}

}  // namespace platform
