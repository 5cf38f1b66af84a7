// The pool on Windows: CreateProcess with the Microsoft command line, each
// child in a process group and a job object of its own (the job reaches the
// engine that korva starts), WaitForMultipleObjects in groups of at most 64
// handles, and the console's interrupts taken by a control handler.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/ms_cmdline.h"
#include "platform/platform.h"
#include "platform/pool.h"
#include "platform/system_error-win32.h"

namespace platform {

namespace {

constexpr DWORD kControlCExit = 0xC000013AUL;  // STATUS_CONTROL_C_EXIT
// The characters of a command line, its terminator included.
constexpr std::size_t kCommandLineLimit = 32767;
// One slot of the first group is the interrupt event.
constexpr std::size_t kGroup = MAXIMUM_WAIT_OBJECTS - 1;

volatile LONG Received = 0;
HANDLE InterruptEvent = nullptr;

BOOL WINAPI on_console_control(DWORD type) {
  InterlockedExchange(&Received, type == CTRL_C_EVENT ? 2 : 15);
  if (InterruptEvent) SetEvent(InterruptEvent);
  return TRUE;
}

HANDLE open_inheritable(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Index of a signalled handle among count, or -1.
int signalled(const HANDLE* handles, std::size_t count, DWORD wait_ms) {
  const DWORD rc = WaitForMultipleObjects(DWORD(count), handles, FALSE, wait_ms);
  if (rc >= WAIT_OBJECT_0 && rc < WAIT_OBJECT_0 + count) return int(rc - WAIT_OBJECT_0);
  return -1;
}

}  // namespace

int shown_status(const ChildEnd& end) { return end.exit_status; }

bool start_child(const std::string& program, const std::vector<std::string>& argv, const std::string& directory,
                 const std::string& out, const std::string& err, Child& child) {
  std::fflush(nullptr);
  HANDLE in_h = open_inheritable("NUL", GENERIC_READ, OPEN_EXISTING);
  HANDLE out_h = open_inheritable(out, GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE err_h = open_inheritable(err, GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE job = CreateJobObjectA(nullptr, nullptr);
  bool ok = in_h != INVALID_HANDLE_VALUE && out_h != INVALID_HANDLE_VALUE && err_h != INVALID_HANDLE_VALUE;

  STARTUPINFOA startup;
  ZeroMemory(&startup, sizeof startup);
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = in_h;
  startup.hStdOutput = out_h;
  startup.hStdError = err_h;
  PROCESS_INFORMATION process;
  ZeroMemory(&process, sizeof process);
  std::string line = join_command_line(argv);
  // Only the three handles above are inheritable while the child is made:
  // this process has one thread, and they are closed right after.
  if (!ok) {
    set_errno_from_last_error();
  } else if (line.size() >= kCommandLineLimit) {
    // Said before CreateProcess, which not every system refuses it by.
    ok = false;
    errno = E2BIG;
  } else if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                             CREATE_NEW_PROCESS_GROUP | CREATE_SUSPENDED, nullptr, directory.c_str(), &startup,
                             &process)) {
    ok = false;
    set_errno_from_last_error();
  }
  const int error = errno;
  for (HANDLE h : {in_h, out_h, err_h})
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  errno = error;
  if (!ok) {
    if (job) CloseHandle(job);
    return false;
  }
  // In the job before it runs, so that whatever it starts is in it too.
  if (job && !AssignProcessToJobObject(job, process.hProcess)) {
    CloseHandle(job);
    job = nullptr;
  }
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  child = Child{};
  child.id = process.dwProcessId;
  child.handle = reinterpret_cast<std::intptr_t>(process.hProcess);
  child.job = reinterpret_cast<std::intptr_t>(job);
  return true;
}

int wait_any(std::vector<Child>& children, int timeout_ms, ChildEnd& end) {
  const ULONGLONG deadline = GetTickCount64() + ULONGLONG(timeout_ms < 0 ? 0 : timeout_ms);
  std::vector<HANDLE> handles;
  for (;;) {
    const ULONGLONG now = GetTickCount64();
    const DWORD left = now >= deadline ? 0 : DWORD(deadline - now);
    // The first group is waited for (with the interrupt event), the others
    // are looked at in passing; with more than one group the wait is short.
    const bool several = children.size() > kGroup;
    for (std::size_t first = 0; first < children.size() || first == 0; first += kGroup) {
      handles.clear();
      if (first == 0 && InterruptEvent) handles.push_back(InterruptEvent);
      for (std::size_t i = first; i < children.size() && i < first + kGroup; ++i)
        handles.push_back(reinterpret_cast<HANDLE>(children[i].handle));
      if (handles.empty()) {
        Sleep(left);
        break;
      }
      const DWORD wait_ms = first == 0 ? (several ? (left < 10 ? left : 10) : left) : 0;
      const int hit = signalled(handles.data(), handles.size(), wait_ms);
      if (hit < 0) continue;
      const std::size_t offset = (first == 0 && InterruptEvent) ? 1 : 0;
      if (std::size_t(hit) < offset) return kWaitInterrupt;
      const std::size_t index = first + std::size_t(hit) - offset;
      Child& child = children[index];
      DWORD code = 0;
      GetExitCodeProcess(reinterpret_cast<HANDLE>(child.handle), &code);
      end = ChildEnd{.started = true, .error = 0, .exit_status = int(code), .signal = 0};
      return int(index);
    }
    if (GetTickCount64() >= deadline) return kWaitTimeout;
  }
}

bool interrupt_child(const Child& child, bool) {
  // Ctrl-C cannot be sent to one process group; Ctrl-Break can.
  return GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, DWORD(child.id)) != 0;
}

void kill_child(const Child& child) {
  if (child.job && TerminateJobObject(reinterpret_cast<HANDLE>(child.job), kControlCExit)) return;
  if (child.handle) TerminateProcess(reinterpret_cast<HANDLE>(child.handle), kControlCExit);
}

void release_child(Child& child, bool kill_leftovers) {
  if (kill_leftovers && child.job) TerminateJobObject(reinterpret_cast<HANDLE>(child.job), kControlCExit);
  if (child.handle) CloseHandle(reinterpret_cast<HANDLE>(child.handle));
  if (child.job) CloseHandle(reinterpret_cast<HANDLE>(child.job));
  child = Child{};
}

void take_interrupts_in_wait() {
  // Reset by the wait that sees it: each arrival ends one wait.
  if (!InterruptEvent) InterruptEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  SetConsoleCtrlHandler(on_console_control, TRUE);
}

int interrupt_received() { return int(Received); }

unsigned processor_count() {
  DWORD_PTR process_mask = 0, system_mask = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) && process_mask) {
    unsigned count = 0;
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
  if (n == 0 || n >= path.size()) return "";
  return std::string(path.data(), n);
}

bool output_is_terminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

double monotonic_seconds() {
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return double(count.QuadPart) / double(frequency.QuadPart);
}

}  // namespace platform
