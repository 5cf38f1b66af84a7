// Children on Windows: the C runtime's _spawnvp for a start by its rules,
// else CreateProcess with the Microsoft command line, a child of its own
// group created in a job object of its own (so that it is in the job
// before its first instruction);
// WaitForMultipleObjects in groups of at most 64 handles; and the
// console's interrupts taken by one control handler that wakes the wait.
#include <windows.h>

#include <process.h>
#include <stdlib.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <thread>

#include "platform/child.h"
#include "platform/ms_cmdline.h"
#include "platform/system_error-win32.h"

namespace platform {

namespace {

// What a process ended by Ctrl-C exits with (STATUS_CONTROL_C_EXIT).
constexpr DWORD kControlCExit = 0xC000013AUL;
// The characters of a command line, its terminator included.
constexpr std::size_t kCommandLineLimit = 32767;
// One slot of the first group is the interrupt event.
constexpr std::size_t kGroup = MAXIMUM_WAIT_OBJECTS - 1;

volatile LONG Noted = 0;
volatile LONG Received = 0;
volatile LONG EveryEvent = 0;
HANDLE InterruptEvent = nullptr;

// Called on a thread of its own.
BOOL WINAPI on_console_event(DWORD event) {
  if (event != CTRL_C_EVENT && !EveryEvent) return FALSE;
  const LONG signal = event == CTRL_C_EVENT ? SIGINT : SIGTERM;
  InterlockedCompareExchange(&Noted, signal, 0);
  InterlockedExchange(&Received, signal);
  if (InterruptEvent) SetEvent(InterruptEvent);
  return TRUE;
}

HANDLE open_inheritable(const std::string& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  return CreateFileA(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                     disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The handle a child's stream is taken from, inheritable, and for a pipe
// the end this process reads. False when it cannot be had.
bool open_stream(const ChildStream& stream, DWORD standard, bool input, HANDLE& handle, HANDLE& read_end) {
  handle = INVALID_HANDLE_VALUE;
  read_end = INVALID_HANDLE_VALUE;
  const DWORD access = input ? GENERIC_READ : GENERIC_WRITE;
  switch (stream.kind) {
    case StreamKind::inherit: {
      const HANDLE own = GetStdHandle(standard);
      if (own == nullptr || own == INVALID_HANDLE_VALUE) return true;
      return DuplicateHandle(GetCurrentProcess(), own, GetCurrentProcess(), &handle, 0, TRUE,
                             DUPLICATE_SAME_ACCESS) != 0;
    }
    case StreamKind::empty:
      handle = open_inheritable("NUL", access, OPEN_EXISTING);
      return handle != INVALID_HANDLE_VALUE;
    case StreamKind::file:
      handle = open_inheritable(stream.path, access, input ? OPEN_EXISTING : CREATE_ALWAYS);
      return handle != INVALID_HANDLE_VALUE;
    case StreamKind::pipe: {
      SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
      if (input || !CreatePipe(&read_end, &handle, &inherit, 0)) return false;
      SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
      return true;
    }
  }
  return false;
}

void close_if_open(HANDLE handle) {
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
}

bool start_by_runtime(const ChildSpec& spec, Child& child, int* error) {
  if (!spec.directory.empty() || spec.own_group || spec.in.kind != StreamKind::inherit ||
      spec.out.kind != StreamKind::inherit || spec.err.kind != StreamKind::inherit) {
    *error = EINVAL;
    return false;
  }
  std::vector<const char*> args;
  for (const std::string& arg : spec.argv) args.push_back(arg.c_str());
  args.push_back(nullptr);
  // Started without waiting: _P_WAIT's result cannot tell a child that
  // exited with -1 from one that never started. Reopening stdout (korva's
  // log) also makes the runtime repoint the process's standard output
  // handle, which the child inherits.
  // Wine now and then fails a start under load with an internal error, which
  // the runtime gives as EINVAL (its arguments here are never invalid), and
  // the same start then goes through: it is tried again, as CreateProcess is.
  intptr_t process = -1;
  for (int attempt = 0; attempt < 5; ++attempt) {
    process = _spawnvp(_P_NOWAIT, spec.program.c_str(), args.data());
    if (process != -1 || errno != EINVAL) break;
    Sleep(100);
  }
  if (process == -1) {
    *error = errno;
    return false;
  }
  child.handle = process;
  child.id = GetProcessId(reinterpret_cast<HANDLE>(process));
  return true;
}

// Whether the job ends its processes when its last handle is closed.
bool kill_on_close(HANDLE job, bool kill) {
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits;
  ZeroMemory(&limits, sizeof limits);
  limits.BasicLimitInformation.LimitFlags = kill ? JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE : 0;
  return SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits) != 0;
}

// Index of a signalled handle among count, or -1.
int signalled(const HANDLE* handles, std::size_t count, DWORD wait_ms) {
  const DWORD rc = WaitForMultipleObjects(DWORD(count), handles, FALSE, wait_ms);
  if (rc >= WAIT_OBJECT_0 && rc < WAIT_OBJECT_0 + count) return int(rc - WAIT_OBJECT_0);
  return -1;
}

void read_pipe(HANDLE pipe, std::string& text, bool& truncated) {
  char buffer[65536];
  DWORD n = 0;
  while (ReadFile(pipe, buffer, sizeof buffer, &n, nullptr) && n > 0) {
    const std::size_t room = kOutputLimit - text.size();
    if (n > room) truncated = true;
    text.append(buffer, n > room ? room : n);
  }
}

// CreateProcessA, tried again when the system fails it with an internal
// error: Wine does so now and then under load, and the same start then
// goes through; a case should not end "not started" by it.
bool create_process(const ChildSpec& spec, std::string& line, DWORD flags, STARTUPINFOEXA& startup,
                    PROCESS_INFORMATION& process) {
  for (int attempt = 0;; ++attempt) {
    if (CreateProcessA(spec.program.c_str(), line.data(), nullptr, nullptr, TRUE, flags, nullptr,
                       spec.directory.empty() ? nullptr : spec.directory.c_str(), &startup.StartupInfo, &process))
      return true;
    if (GetLastError() != ERROR_INTERNAL_ERROR || attempt == 4) return false;
    Sleep(100);
  }
}

}  // namespace

bool start_child(const ChildSpec& spec, Child& child, int* error) {
  std::fflush(nullptr);
  child = Child{};
  if (spec.spawn_rules) return start_by_runtime(spec, child, error);

  const ChildStream* streams[3] = {&spec.in, &spec.out, &spec.err};
  const DWORD standard[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  HANDLE handles[3] = {INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE};
  HANDLE read_ends[3] = {INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE};
  bool ok = true;
  for (int n = 0; n < 3 && ok; ++n) ok = open_stream(*streams[n], standard[n], n == 0, handles[n], read_ends[n]);
  if (!ok) set_errno_from_last_error();

  HANDLE job = spec.own_group && ok ? CreateJobObjectA(nullptr, nullptr) : nullptr;
  if (ok && spec.own_group && !(job && kill_on_close(job, true))) {
    ok = false;
    set_errno_from_last_error();
  }
  // The child is made in its job, which ends it should this process die
  // before the child is fully made: one made suspended and then put in its
  // job would never run, and under Wine one whose maker dies while making it
  // waits for it for good. Once made, it outlives this process, as on posix.
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<char> list_bytes(size);
  auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_bytes.data());
  const bool have_list = job && InitializeProcThreadAttributeList(list, 1, 0, &size);
  if (ok && job &&
      !(have_list &&
        UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_JOB_LIST, &job, sizeof job, nullptr, nullptr))) {
    ok = false;
    set_errno_from_last_error();
  }

  STARTUPINFOEXA startup;
  ZeroMemory(&startup, sizeof startup);
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = handles[0];
  startup.StartupInfo.hStdOutput = handles[1];
  startup.StartupInfo.hStdError = handles[2];
  startup.lpAttributeList = have_list ? list : nullptr;
  std::vector<std::string> quoted;
  for (const std::string& arg : spec.argv) quoted.push_back(ms_quote(arg));
  std::string line = join_command_line(quoted);
  PROCESS_INFORMATION process;
  ZeroMemory(&process, sizeof process);
  // Only the handles above are inheritable while the child is made: the
  // processes that start children start them from one thread, and the
  // handles are closed right after.
  const DWORD flags = (spec.own_group ? CREATE_NEW_PROCESS_GROUP : 0) | (have_list ? EXTENDED_STARTUPINFO_PRESENT : 0);
  if (ok && line.size() >= kCommandLineLimit) {
    // Said before CreateProcess, which not every system refuses it by.
    ok = false;
    errno = E2BIG;
  } else if (ok && !create_process(spec, line, flags, startup, process)) {
    ok = false;
    set_errno_from_last_error();
  }
  const int failure = errno;
  if (have_list) DeleteProcThreadAttributeList(list);
  for (const HANDLE h : handles) close_if_open(h);
  if (!ok) {
    *error = failure;
    for (const HANDLE h : read_ends) close_if_open(h);
    close_if_open(job);
    return false;
  }
  CloseHandle(process.hThread);
  if (job) kill_on_close(job, false);
  child.id = process.dwProcessId;
  child.group = spec.own_group;
  child.handle = reinterpret_cast<std::intptr_t>(process.hProcess);
  child.job = reinterpret_cast<std::intptr_t>(job);
  child.out = reinterpret_cast<std::intptr_t>(read_ends[1]);
  child.err = reinterpret_cast<std::intptr_t>(read_ends[2]);
  return true;
}

Waited wait_any(std::vector<Child>& children, int timeout_ms) {
  const ULONGLONG deadline = GetTickCount64() + ULONGLONG(timeout_ms < 0 ? 0 : timeout_ms);
  std::vector<HANDLE> handles;
  for (;;) {
    const ULONGLONG now = GetTickCount64();
    const DWORD left = timeout_ms < 0 ? INFINITE : now >= deadline ? 0 : DWORD(deadline - now);
    // The first group is waited for (with the interrupt event), the others
    // are looked at in passing; with more than one group the wait is short.
    const bool several = children.size() > kGroup;
    for (std::size_t first = 0; first < children.size() || first == 0; first += kGroup) {
      handles.clear();
      if (first == 0 && InterruptEvent) handles.push_back(InterruptEvent);
      for (std::size_t i = first; i < children.size() && i < first + kGroup; ++i)
        handles.push_back(reinterpret_cast<HANDLE>(children[i].handle));
      if (handles.empty()) {
        Sleep(left == INFINITE ? 1000 : left);
        break;
      }
      const DWORD wait_ms = first == 0 ? (several ? (left < 10 ? left : 10) : left) : 0;
      const int hit = signalled(handles.data(), handles.size(), wait_ms);
      if (hit < 0) continue;
      const std::size_t offset = (first == 0 && InterruptEvent) ? 1 : 0;
      Waited waited;
      if (std::size_t(hit) < offset) {
        waited.result = WaitResult::interrupted;
        waited.signal = int(Received);
        waited.whole_group = true;
        return waited;
      }
      waited.result = WaitResult::ended;
      waited.index = first + std::size_t(hit) - offset;
      DWORD code = 0;
      if (!GetExitCodeProcess(reinterpret_cast<HANDLE>(children[waited.index].handle), &code)) code = 0xFFFFFFFFu;
      waited.end.started = true;
      waited.end.exit_status = int(code);
      return waited;
    }
    if (timeout_ms >= 0 && GetTickCount64() >= deadline) return Waited{};
  }
}

bool interrupt_child(const Child& child, bool) {
  // Ctrl-C cannot be sent to one process group; Ctrl-Break can.
  return child.group && GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, DWORD(child.id)) != 0;
}

void kill_child(const Child& child) {
  if (child.job && TerminateJobObject(reinterpret_cast<HANDLE>(child.job), kControlCExit)) return;
  if (child.handle) TerminateProcess(reinterpret_cast<HANDLE>(child.handle), kControlCExit);
}

void release_child(Child& child, bool kill_leftovers) {
  if (kill_leftovers && child.job) TerminateJobObject(reinterpret_cast<HANDLE>(child.job), kControlCExit);
  if (child.handle) CloseHandle(reinterpret_cast<HANDLE>(child.handle));
  if (child.job) CloseHandle(reinterpret_cast<HANDLE>(child.job));
  for (const std::intptr_t pipe : {child.out, child.err})
    if (pipe != -1) CloseHandle(reinterpret_cast<HANDLE>(pipe));
  child = Child{};
}

bool read_output(Child& child, std::string& out, std::string& err) {
  // Standard error on a thread of its own, so that neither pipe fills while
  // the other is read.
  bool truncated[2] = {false, false};
  std::thread errors;
  if (child.err != -1)
    errors = std::thread([&] { read_pipe(reinterpret_cast<HANDLE>(child.err), err, truncated[1]); });
  if (child.out != -1) read_pipe(reinterpret_cast<HANDLE>(child.out), out, truncated[0]);
  if (errors.joinable()) errors.join();
  return truncated[0] || truncated[1];
}

void take_interrupts(bool every_console_event) {
  std::signal(SIGINT, SIG_IGN);
  std::signal(SIGTERM, SIG_IGN);
  InterlockedExchange(&EveryEvent, every_console_event ? 1 : 0);
  // Reset by the wait that sees it: each arrival ends one wait.
  if (!InterruptEvent) InterruptEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  // Called before the runtime's own handler.
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

int noted_interrupt() { return int(Noted); }

void note_interrupt(int signal) { InterlockedCompareExchange(&Noted, signal, 0); }

void end_by_interrupt(int) {
  std::fflush(nullptr);
  std::exit(static_cast<int>(kControlCExit));
}

int interrupt_of(const ChildEnd& end) {
  return end.started && static_cast<DWORD>(end.exit_status) == kControlCExit ? SIGINT : 0;
}

int shown_status(const ChildEnd& end) { return end.exit_status; }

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
