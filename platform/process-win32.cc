// Processes, the user and the host on Windows: the C runtime's spawn and
// path search, and the Win32 user, host and process queries.
#include <windows.h>

#include <process.h>
#include <stdlib.h>

#include <csignal>
#include <cstdio>
#include <string>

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

namespace {

// What a process ended by Ctrl-C exits with (STATUS_CONTROL_C_EXIT).
constexpr DWORD kControlCExit = 0xC000013A;

volatile LONG NotedInterrupt = 0;

// Called on a thread of its own; noting it is all korva does with it.
BOOL WINAPI on_console_event(DWORD event) {
  if (event != CTRL_C_EVENT) return FALSE;
  InterlockedCompareExchange(&NotedInterrupt, SIGINT, 0);
  return TRUE;
}

// Told the id of each child spawn_wait starts.
struct ChildStartedHook {
  void (*hook)(long long pid, void* context) = nullptr;
  void* context = nullptr;
};

ChildStartedHook StartedHook;

}  // namespace

void catch_interrupts() {
  std::signal(SIGINT, SIG_IGN);
  std::signal(SIGTERM, SIG_IGN);
  // Called before the runtime's own handler, which ignores Ctrl-C as well.
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

int noted_interrupt() { return static_cast<int>(NotedInterrupt); }

void note_interrupt(int signal) { InterlockedCompareExchange(&NotedInterrupt, signal, 0); }

void end_by_interrupt(int) {
  std::fflush(nullptr);
  std::exit(static_cast<int>(kControlCExit));
}

void set_child_started_hook(void (*hook)(long long pid, void* context), void* context) {
  StartedHook = {hook, context};
}

ChildEnd spawn_wait(const std::string& program, const std::vector<std::string>& argv) {
  std::fflush(nullptr);
  std::vector<const char*> args;
  for (const std::string& arg : argv) args.push_back(arg.c_str());
  args.push_back(nullptr);
  ChildEnd end;
  // Started and waited for in two steps: _P_WAIT's result cannot tell a
  // child that exited with -1 from one that never started. Reopening stdout
  // (the log) also makes the runtime repoint the process's standard output
  // handle, which the child inherits: the engine's console output lands in
  // the log with nothing more done here.
  const intptr_t child = _spawnvp(_P_NOWAIT, program.c_str(), args.data());
  if (child == -1) {
    end.error = errno;
    return end;
  }
  end.started = true;
  const HANDLE process = reinterpret_cast<HANDLE>(child);
  if (StartedHook.hook) StartedHook.hook(static_cast<long long>(GetProcessId(process)), StartedHook.context);
  // The handle is waited on and closed here (runtimes differ on whether
  // _cwait closes it).
  DWORD code = 0;
  if (WaitForSingleObject(process, INFINITE) != WAIT_OBJECT_0 || !GetExitCodeProcess(process, &code))
    code = 0xFFFFFFFFu;
  CloseHandle(process);
  end.exit_status = static_cast<int>(code);
  return end;
}

int interrupt_of(const ChildEnd& end) {
  return end.started && static_cast<DWORD>(end.exit_status) == kControlCExit ? SIGINT : 0;
}

std::string abnormal_end_text(const ChildEnd& end) {
  const DWORD code = static_cast<DWORD>(end.exit_status);
  // The error and warning codes of the system (0xC..., 0x8...) are how a
  // process ends by an exception; other codes are the program's own status.
  const DWORD severity = code & 0xF0000000u;
  if (severity == 0xC0000000u || severity == 0x80000000u) {
    char text[32];
    std::snprintf(text, sizeof text, "exception 0x%08lX", static_cast<unsigned long>(code));
    return text;
  }
  if (end.exit_status != 0) return "exit status " + std::to_string(end.exit_status);
  return "";
}

std::string search_path(const std::string& file_name) {
  char buffer[MAX_PATH];
  buffer[0] = '\0';
  if (_searchenv_s(file_name.c_str(), "PATH", buffer, sizeof buffer) != 0) return "";
  return buffer;
}

}  // namespace platform
