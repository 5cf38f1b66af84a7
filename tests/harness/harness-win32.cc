// The harness on Windows (under Wine): CreateProcessA with a command line
// that the child's C runtime splits back into the exact arguments, streams
// redirected to files and a pipe, the registry keys under HKEY_LOCAL_MACHINE.
#include <windows.h>

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ms_cmdline.h"
#include "tests/harness/harness.h"
#include "tests/harness/harness_os.h"

namespace harness {

const int kFatalStatus = -1;
const char* const kTextLineEnd = "\r\n";

namespace {

constexpr DWORD kTimeoutMs = 300 * 1000;

const char* const kKeyRoot = "SOFTWARE\\Korvalabs";

bool same_name(const std::string& entry, const std::string& name) {
  if (entry.size() <= name.size() || entry[name.size()] != '=') return false;
  return _strnicmp(entry.c_str(), name.c_str(), name.size()) == 0;
}

// This process's environment with the changes applied, as a block of
// NUL-ended entries closed by one more NUL.
std::string environment_block(const EnvChanges& changes) {
  std::vector<std::string> entries;
  if (char* block = GetEnvironmentStringsA()) {
    for (const char* p = block; *p; p += std::strlen(p) + 1) entries.push_back(p);
    FreeEnvironmentStringsA(block);
  }
  for (const auto& [name, value] : changes) {
    // "=C:" and its kin (the drives' directories) have empty names.
    std::erase_if(entries, [&](const std::string& e) { return !e.empty() && e[0] != '=' && same_name(e, name); });
    if (value) entries.push_back(name + "=" + *value);
  }
  std::string block;
  for (const std::string& e : entries) {
    block += e;
    block += '\0';
  }
  if (entries.empty()) block += '\0';
  block += '\0';
  return block;
}

HANDLE open_inheritable(const std::string& path, bool write) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  return CreateFileA(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &sa,
                     write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The size asked for the pipe of a child's standard output.
constexpr DWORD kPipeBytes = 1 << 20;

// Appends what the pipe holds now to text; true when it held anything. It
// never waits: a process that the child started may hold the pipe's other
// end long after the child ended.
bool take_available(HANDLE pipe, std::string& text) {
  bool any = false;
  for (;;) {
    DWORD available = 0, n = 0;
    if (!PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) || available == 0) return any;
    const std::size_t at = text.size();
    text.resize(at + available);
    if (!ReadFile(pipe, text.data() + at, available, &n, nullptr)) n = 0;
    text.resize(at + n);
    if (n == 0) return any;
    any = true;
  }
}

}  // namespace

namespace os {

std::string native_path(const std::string& unix_path) {
  if (unix_path.empty() || unix_path[0] != '/') return unix_path;
  std::string path = "Z:" + unix_path;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

void start_registry() { clear_registry(); }

void make_executable(const std::string&) {}

}  // namespace os

void kill_process(long long pid) {
  HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(pid));
  if (!process) return;
  TerminateProcess(process, 9);
  CloseHandle(process);
}

std::size_t processes_of(const std::string& program) {
  const std::size_t cut = program.find_last_of("/\\");
  const std::string name = cut == std::string::npos ? program : program.substr(cut + 1);
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 0;
  std::size_t count = 0;
  PROCESSENTRY32 entry;
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
    count += _stricmp(entry.szExeFile, name.c_str()) == 0;
  CloseHandle(snapshot);
  return count;
}

void set_env(const std::string& name, const std::optional<std::string>& value) {
  // _putenv_s keeps the runtime's copy (getenv) and the process block (what
  // children inherit) in step; it cannot hold an empty value, which the
  // process block can, so children still see an empty variable.
  _putenv_s(name.c_str(), value ? value->c_str() : "");
  SetEnvironmentVariableA(name.c_str(), value ? value->c_str() : nullptr);
}

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void make_dir(const std::string& path) {
  // Each missing ancestor first, as "mkdir -p" does; a drive ("Z:") is not
  // made.
  for (std::size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '\\' && path[i] != '/') continue;
    const std::string prefix = path.substr(0, i);
    if (prefix.size() == 2 && prefix[1] == ':') continue;
    if (!CreateDirectoryA(prefix.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
      ADD_FAILURE() << "cannot make directory " << prefix << ": error " << GetLastError();
      return;
    }
  }
}

void remove_tree(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    DeleteFileA(path.c_str());
    return;
  }
  for (const std::string& name : list_dir(path)) remove_tree(join(path, name));
  RemoveDirectoryA(path.c_str());
}

std::vector<std::string> list_dir(const std::string& dir) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(join(dir, "*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = data.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(find, &data));
  FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

void set_registry(const Registry& registry) {
  clear_registry();
  for (const auto& [key_path, top] : os::registry_tops(registry)) {
    if (!*top) continue;
    HKEY key;
    LONG rc = RegCreateKeyExA(HKEY_LOCAL_MACHINE, key_path, 0, nullptr, 0, KEY_WRITE, nullptr,
                              &key, nullptr);
    ASSERT_EQ(rc, ERROR_SUCCESS) << "cannot create " << key_path;
    rc = RegSetValueExA(key, "kortop", 0, REG_SZ, reinterpret_cast<const BYTE*>((*top)->c_str()),
                        DWORD((*top)->size() + 1));
    RegCloseKey(key);
    ASSERT_EQ(rc, ERROR_SUCCESS) << "cannot set kortop of " << key_path;
  }
}

void clear_registry() {
  const LONG rc = RegDeleteTreeA(HKEY_LOCAL_MACHINE, kKeyRoot);
  if (rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND) RegDeleteKeyA(HKEY_LOCAL_MACHINE, kKeyRoot);
}

std::string registry_file_line(const std::optional<std::string>&) { return std::string(); }

// With answering, standard input is a pipe that the wait loop writes the
// answers to.
ProcessResult os::run_child(const std::string& program, const std::vector<std::string>& args,
                            const std::string& cwd, const EnvChanges& env, const std::string& stdin_text,
                            Answering* answering, const std::string& out_file) {
  ProcessResult result;
  static std::atomic<int> counter{0};  // runs may be started from several threads
  const std::string io_dir = join(scratch_root(), ".io");
  make_dir(io_dir);
  const std::string base =
      join(io_dir, std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter));
  const std::string in_path = base + ".in", err_path = base + ".err";
  if (!write_bytes(in_path, stdin_text)) {
    ADD_FAILURE() << "cannot write " << in_path;
    return result;
  }

  // The program name by its own rule: quotes around it, nothing escaped.
  std::string command_line = "\"" + program + "\"";
  for (const std::string& a : args) command_line += " " + platform::ms_quote(a);
  std::string block = environment_block(env);

  HANDLE in = INVALID_HANDLE_VALUE;
  HANDLE answers = nullptr;  // the pipe's end the answers are written to
  if (answering) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    if (!CreatePipe(&in, &answers, &sa, 0)) {
      ADD_FAILURE() << "cannot make a pipe: error " << GetLastError();
      return result;
    }
    SetHandleInformation(answers, HANDLE_FLAG_INHERIT, 0);
  } else {
    in = open_inheritable(in_path, false);
  }
  // Standard output is a pipe, which names no folder to a program that asks
  // where its output goes; with out_file, that file, as cmd's redirection
  // gives it.
  HANDLE out = INVALID_HANDLE_VALUE;
  HANDLE out_read = nullptr;  // the pipe's end the output is read from
  if (!out_file.empty()) {
    out = open_inheritable(out_file, true);
  } else {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    if (!CreatePipe(&out_read, &out, &sa, kPipeBytes)) {
      ADD_FAILURE() << "cannot make a pipe: error " << GetLastError();
      CloseHandle(in);
      return result;
    }
    SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  }
  HANDLE err = open_inheritable(err_path, true);
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = out;
  si.hStdError = err;
  PROCESS_INFORMATION pi{};
  std::fflush(nullptr);
  const bool has_dir = program.find_first_of("\\/:") != std::string::npos;
  // Wine now and then fails a start under load with ERROR_INTERNAL_ERROR,
  // and the same start then goes through: that is the test machine's, not
  // the program's, so it is tried again.
  BOOL started = FALSE;
  DWORD start_error = 0;
  for (int attempt = 0; attempt < 5; ++attempt) {
    started = CreateProcessA(has_dir ? program.c_str() : nullptr, command_line.data(), nullptr, nullptr, TRUE, 0,
                             block.data(), cwd.c_str(), &si, &pi);
    start_error = GetLastError();
    if (started || start_error != ERROR_INTERNAL_ERROR) break;
    Sleep(100);
  }
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  if (!started) {
    ADD_FAILURE() << "cannot start " << program << ": error " << start_error;
  } else {
    const DWORD started_at = GetTickCount();
    // The output is read as it comes, so that a full pipe never stops the
    // child; the answers are given every 20 ms.
    for (;;) {
      const bool read = out_read && take_available(out_read, result.out);
      if (WaitForSingleObject(pi.hProcess, read ? 0 : 20) != WAIT_TIMEOUT ||
          GetTickCount() - started_at >= kTimeoutMs)
        break;
      if (read || !answering) continue;
      std::string to_write;
      const double now = (GetTickCount() - started_at) / 1000.0;
      DWORD written = 0;
      if (answers && (!os::answer_step(*answering, read_file(err_path), now, to_write) ||
                      (!to_write.empty() &&
                       !WriteFile(answers, to_write.data(), DWORD(to_write.size()), &written, nullptr)))) {
        CloseHandle(answers);
        answers = nullptr;
      }
    }
    if (WaitForSingleObject(pi.hProcess, 0) != WAIT_OBJECT_0) {
      TerminateProcess(pi.hProcess, 999);
      WaitForSingleObject(pi.hProcess, INFINITE);
      ADD_FAILURE() << program << " ran longer than " << kTimeoutMs / 1000 << " s and was killed";
    }
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    result.status = static_cast<int>(code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  if (answers) CloseHandle(answers);
  if (out_read) {
    take_available(out_read, result.out);  // what the child wrote last
    CloseHandle(out_read);
  }
  result.err = read_file(err_path);
  DeleteFileA(in_path.c_str());
  DeleteFileA(err_path.c_str());
  return result;
}

}  // namespace harness
