// The stand-in for the programs korva starts: the engine (installed as
// ksmain.exe), the cleanup agent (getridof.exe) and a debugger (any other
// name). The role comes from the base name of the program file itself.
//
// Every role first writes <role>.args in its working directory: each
// element of argv from argv[0] on, followed by "\n". The agent and a
// debugger then end with the status named by STANDIN_EXIT (default 0).
// The agent mends a broken engine when STANDIN_MEND names it: each run of
// the agent adds a line to agent.tally in its working directory, and the
// run that makes it STANDIN_MEND_AFTER lines (default 1) copies the stand-in
// over that file, so that korva fails to start the engine that often and
// then starts it.
//
// The engine takes the runid from argv[1], reads <runid>.def, takes the
// "input: " line's value as its input file and carries out the input's
// lines that begin with "standin: ", in order:
//   cod TEXT | rep TEXT | rp1 TEXT | rp2 TEXT | ia1 TEXT
//                    write TEXT to <runid>.cod, .rep, .rp1, .rp2, .ia1
//   write NAME TEXT  write TEXT to the file NAME
//   print TEXT / eprint TEXT   TEXT on standard output / standard error
//   sleep MS | await NAME (at most 60 s) | remove NAME | crash | exit N
//   interrupt        end as an interrupt ends a program that does not
//                    handle it (posix: SIGINT; Windows: Ctrl-C's exit code)
//   ignore-interrupts
//                    from now on SIGINT and SIGTERM (Windows: Ctrl-C and
//                    Ctrl-Break) do not end it
//   signal-parent SIG
//                    posix: send SIGINT or SIGTERM (INT, TERM) to the parent
//   fault            a crash left to the system's crash handling
//   stamp NAME       write the clock time in microseconds to the file NAME
//   tally NAME TEXT  append TEXT and a line end to the file NAME (one write,
//                    so that runs at once each add their own line)
//   demo             a readable report and a completion code of 1
//   count NAME       add a line to the file NAME; its lines are this run's
//                    number among the runs that counted there (a run on a
//                    case's second attempt is its second)
//   upto N DIRECTIVE ...  the directive only in the runs numbered N or less
//                    by the last count (a crash once: count n, upto 1 crash)
//   product TEXT A B...
//                    append a line to <runid>.rep: TEXT, a blank and the
//                    product of the numbers A, B... (as %.10g), so that a
//                    report holds a result derived from the input
//   ishigami TEXT X1 X2 X3
//                    append a line to <runid>.rep: TEXT, a blank and
//                    sin X1 + 7 sin^2 X2 + 0.1 X3^4 sin X1 (as %.17g), a
//                    function whose sensitivity indices are known
//   above LIMIT X DIRECTIVE ...
//                    the directive only when the number X is above LIMIT:
//                    a region where the engine fails (above 2 {x1} cod
//                    KORCOD=8\nKORRTYP=2\n, a run that did not converge)
// TEXT and NAME take the escapes \n \t \\ \0 \xHH. Files are written in
// binary; the console streams are the C runtime's (text mode on Windows).
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#endif

namespace {

std::string own_program_file(const char* argv0) {
#ifdef _WIN32
  char path[MAX_PATH * 4];
  const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  if (n > 0 && n < sizeof path) return std::string(path, n);
#else
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path);
  if (n > 0 && std::size_t(n) < sizeof path) return std::string(path, std::size_t(n));
#endif
  return argv0 ? argv0 : "";
}

// "engine", "agent" or "debugger" by the file's base name, ".exe" dropped,
// compared without regard to case.
std::string role_of(const std::string& program_file) {
  const std::size_t cut = program_file.find_last_of("/\\");
  std::string base = cut == std::string::npos ? program_file : program_file.substr(cut + 1);
  for (char& c : base)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  if (base.size() >= 4 && base.compare(base.size() - 4, 4, ".exe") == 0) base.resize(base.size() - 4);
  if (base == "ksmain") return "engine";
  if (base == "getridof") return "agent";
  return "debugger";
}

bool read_file(const std::string& path, std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buffer[65536];
  std::size_t n;
  bytes.clear();
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  std::fclose(f);
  return true;
}

void write_file(const std::string& path, const std::string& bytes, const char* mode = "wb") {
  std::FILE* f = std::fopen(path.c_str(), mode);
  if (!f) {
    std::fprintf(stderr, "standin: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    std::fflush(stderr);
    return;
  }
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

bool file_exists(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// The lines of a file, each without its line end (LF or CR LF).
std::vector<std::string> lines_of(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// \n \t \\ \0 \xHH; any other backslash stands for itself.
std::string unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\\' || i + 1 >= text.size()) {
      out += c;
      continue;
    }
    const char next = text[i + 1];
    if (next == 'n') {
      out += '\n';
      ++i;
    } else if (next == 't') {
      out += '\t';
      ++i;
    } else if (next == '\\') {
      out += '\\';
      ++i;
    } else if (next == '0') {
      out += '\0';
      ++i;
    } else if (next == 'x' && i + 3 < text.size() && hex_digit(text[i + 2]) >= 0 &&
               hex_digit(text[i + 3]) >= 0) {
      out += char(hex_digit(text[i + 2]) * 16 + hex_digit(text[i + 3]));
      i += 3;
    } else {
      out += c;
    }
  }
  return out;
}

void sleep_ms(long ms) {
  if (ms <= 0) return;
#ifdef _WIN32
  Sleep(DWORD(ms));
#else
  timespec pause{ms / 1000, (ms % 1000) * 1000000L};
  while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
#endif
}

[[noreturn]] void interrupt() {
  std::fflush(nullptr);
#ifdef _WIN32
  ExitProcess(0xC000013A);  // STATUS_CONTROL_C_EXIT, what Ctrl-C's default ends with
#else
  std::signal(SIGINT, SIG_DFL);
  std::raise(SIGINT);
  std::abort();
#endif
}

void ignore_interrupts() {
#ifdef _WIN32
  SetConsoleCtrlHandler([](DWORD) -> BOOL { return TRUE; }, TRUE);
#else
  std::signal(SIGINT, SIG_IGN);
  std::signal(SIGTERM, SIG_IGN);
#endif
}

// A fault left to the system's own crash handling (on Windows the
// debugger the system starts for a crashed program; on posix a core dump).
[[noreturn]] void fault() {
  std::fflush(nullptr);
#ifndef _WIN32
  rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
  std::signal(SIGSEGV, SIG_DFL);
#endif
  volatile int* nowhere = nullptr;
  *nowhere = 1;
  std::abort();
}

// Microseconds since 1970 on the wall clock, which every process shares.
long long clock_microseconds() {
#ifdef _WIN32
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  const unsigned long long ticks = (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  return static_cast<long long>(ticks / 10 - 11644473600000000ULL);
#else
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
#endif
}

[[noreturn]] void crash() {
  std::fflush(nullptr);
#ifdef _WIN32
  // No crash dialog and no debugger (Wine would start one and dump the
  // process on standard error): the process ends with the fault's code.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  SetUnhandledExceptionFilter([](EXCEPTION_POINTERS*) -> LONG { return EXCEPTION_EXECUTE_HANDLER; });
  volatile int* nowhere = nullptr;
  *nowhere = 1;
#else
  // No core file in the test's directory; the default action even in a
  // sanitizer build, which would catch the fault itself.
  rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
  std::signal(SIGSEGV, SIG_DFL);
  std::raise(SIGSEGV);
#endif
  std::abort();
}

// What each key of the run definition file tells the engine.
const char* meaning_of(const std::string& key) {
  static const struct {
    const char* key;
    const char* meaning;
  } meanings[] = {
      {"input", "the input file, as typed on the command line"},
      {"runid", "the run identifier that names every file of the run"},
      {"username", "the user who submitted the run"},
      {"xdef", "a supplemental defaults file"},
      {"dlopt", "a dynamic link option file"},
      {"xmod", "the engine program"},
      {"xpdflc", "the working directory, where the run's files live"},
      {"xmodlc", "the directory of the engine program"},
      {"modname", "the name of the engine module"},
      {"new_runid", "the runid of this run"},
      {"old_runid", "the runid whose results this run starts from (its own when none)"},
      {"xulb", "the user's insert library"},
      {"pp1a", "a data file for the pp1a stage"},
      {"pp1b", "a data file for the pp1b stage"},
      {"pp2a", "a data file for the pp2a stage"},
      {"pp2b", "a data file for the pp2b stage"},
      {"pp2c", "a data file for the pp2c stage"},
      {"ucos", "the user's cost data file"},
      {"xsdf", "the SDF file"},
      {"ipcd", "the inherited PCD data file"},
      {"isol", "the inherited solution data file"},
      {"iaqu", "the inherited aqueous data file"},
      {"ibin", "the inherited binary data file"},
      {"xslb", "the user's stream library"},
      {"ksini", "the settings file"},
      {"script", "the IKS script file"},
      {"sponly", "a resubmission: only the script part is run"},
      {"mmbackup", "keep a backup of the model"},
      {"itonly", "the iteration pass only"},
      {"mm", "the model manager run"},
      {"multicase", "one case of a multi-case run"},
  };
  for (const auto& m : meanings)
    if (key == m.key) return m.meaning;
  return "a key the stand-in does not know";
}

void write_demo(const std::string& runid, const std::vector<std::string>& def_lines,
                const std::string& input_path, const std::vector<std::string>& input_lines) {
  std::printf("Stand-in engine: run %s\n", runid.c_str());
  std::printf("Stand-in engine: %u lines of run definition, %u lines of input\n",
              unsigned(def_lines.size()), unsigned(input_lines.size()));
  std::fflush(stdout);

  std::string report = "Report of the stand-in engine for run " + runid + "\n\n";
  report += "The run definition file " + runid + ".def gave " + std::to_string(def_lines.size()) +
            " lines:\n";
  for (const std::string& line : def_lines) {
    const std::size_t colon = line.find(':');
    const std::string key = colon == std::string::npos ? line : line.substr(0, colon);
    report += "  " + line + "\n      " + meaning_of(key) + "\n";
  }
  report += "\nThe input file " + input_path + " holds " + std::to_string(input_lines.size()) +
            " lines:\n";
  for (const std::string& line : input_lines) report += "  | " + line + "\n";
  report += "\nEnd of the report: the stand-in engine simulated nothing and completed with code 1.\n";
  write_file(runid + ".rep", report, "w");
  write_file(runid + ".cod", "KORCOD=1\nKORRTYP=2\n");

  std::printf("Stand-in engine: report written to %s.rep\n", runid.c_str());
  std::fflush(stdout);
}

// The first word of text (up to a blank) and the rest after that blank.
void split_word(const std::string& text, std::string& word, std::string& rest) {
  const std::size_t blank = text.find(' ');
  word = text.substr(0, blank);
  rest = blank == std::string::npos ? "" : text.substr(blank + 1);
}

// The lines of the file NAME once one more is added.
int count_in(const std::string& name) {
  write_file(name, "run\n", "ab");
  std::string text;
  read_file(name, text);
  return int(lines_of(text).size());
}

// The stand-in's own program file copied to path, executable.
void copy_self(const std::string& self, const std::string& path) {
  std::string bytes;
  if (!read_file(self, bytes)) return;
  write_file(path, bytes);
#ifndef _WIN32
  chmod(path.c_str(), 0755);
#endif
}

int run_engine(int argc, char** argv) {
  if (argc < 2) return 0;
  const std::string runid = argv[1];
  std::string def;
  if (!read_file(runid + ".def", def)) return 0;
  const std::vector<std::string> def_lines = lines_of(def);
  std::string input_path;
  bool have_input = false;
  for (const std::string& line : def_lines) {
    if (line.compare(0, 7, "input: ") == 0) {
      input_path = line.substr(7);
      have_input = true;
      break;
    }
  }
  std::string input;
  if (!have_input || !read_file(input_path, input)) return 0;
  const std::vector<std::string> input_lines = lines_of(input);

  const std::string prefix = "standin: ";
  int counted = 0;
  for (const std::string& line : input_lines) {
    if (line.compare(0, prefix.size(), prefix) != 0) continue;
    std::string directive, rest;
    split_word(line.substr(prefix.size()), directive, rest);
    if (directive == "upto") {
      std::string bound;
      split_word(rest, bound, rest);
      if (counted > std::atoi(bound.c_str())) continue;
      split_word(rest, directive, rest);
    } else if (directive == "above") {
      std::string limit, x;
      split_word(rest, limit, rest);
      split_word(rest, x, rest);
      if (!(std::strtod(x.c_str(), nullptr) > std::strtod(limit.c_str(), nullptr))) continue;
      split_word(rest, directive, rest);
    }
    if (directive == "cod" || directive == "rep" || directive == "rp1" || directive == "rp2" ||
        directive == "ia1") {
      write_file(runid + "." + directive, unescape(rest));
    } else if (directive == "write") {
      std::string name, text;
      split_word(rest, name, text);
      write_file(unescape(name), unescape(text));
    } else if (directive == "print" || directive == "eprint") {
      std::FILE* stream = directive == "print" ? stdout : stderr;
      const std::string text = unescape(rest);
      std::fwrite(text.data(), 1, text.size(), stream);
      std::fflush(stream);
    } else if (directive == "sleep") {
      sleep_ms(std::atol(rest.c_str()));
    } else if (directive == "await") {
      const std::string name = unescape(rest);
      for (int waited = 0; waited < 60000 && !file_exists(name); waited += 10) sleep_ms(10);
    } else if (directive == "stamp") {
      write_file(unescape(rest), std::to_string(clock_microseconds()));
    } else if (directive == "tally") {
      std::string name, text;
      split_word(rest, name, text);
      write_file(unescape(name), unescape(text) + "\n", "ab");
    } else if (directive == "count") {
      counted = count_in(unescape(rest));
    } else if (directive == "remove") {
      std::remove(unescape(rest).c_str());
    } else if (directive == "crash") {
      crash();
    } else if (directive == "interrupt") {
      interrupt();
    } else if (directive == "ignore-interrupts") {
      ignore_interrupts();
#ifndef _WIN32
    } else if (directive == "signal-parent") {
      kill(getppid(), rest == "TERM" ? SIGTERM : SIGINT);
#endif
    } else if (directive == "fault") {
      fault();
    } else if (directive == "exit") {
      std::fflush(nullptr);
      std::exit(std::atoi(rest.c_str()));
    } else if (directive == "product") {
      std::string text, numbers;
      split_word(rest, text, numbers);
      double product = 1;
      for (std::string number; !numbers.empty();) {
        split_word(numbers, number, numbers);
        product *= std::strtod(number.c_str(), nullptr);
      }
      char line[64];
      std::snprintf(line, sizeof line, " %.10g\n", product);
      write_file(runid + ".rep", unescape(text) + line, "ab");
    } else if (directive == "ishigami") {
      std::string text, x1, x2, x3;
      split_word(rest, text, rest);
      split_word(rest, x1, rest);
      split_word(rest, x2, x3);
      const double a = std::strtod(x1.c_str(), nullptr), b = std::strtod(x2.c_str(), nullptr),
                   c = std::strtod(x3.c_str(), nullptr);
      const double f = std::sin(a) + 7 * std::sin(b) * std::sin(b) + 0.1 * std::pow(c, 4) * std::sin(a);
      char line[64];
      std::snprintf(line, sizeof line, " %.17g\n", f);
      write_file(runid + ".rep", unescape(text) + line, "ab");
    } else if (directive == "demo") {
      write_demo(runid, def_lines, input_path, input_lines);
    } else {
      std::fprintf(stderr, "standin: unknown directive %s\n", directive.c_str());
      std::fflush(stderr);
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string role = role_of(own_program_file(argc > 0 ? argv[0] : nullptr));
  std::string args;
  for (int i = 0; i < argc; ++i) {
    args += argv[i];
    args += '\n';
  }
  write_file(role + ".args", args);

  if (role == "engine") return run_engine(argc, argv);
  const char* mend = std::getenv("STANDIN_MEND");
  if (role == "agent" && mend) {
    const char* after = std::getenv("STANDIN_MEND_AFTER");
    if (count_in("agent.tally") == (after ? std::atoi(after) : 1))
      copy_self(own_program_file(argc > 0 ? argv[0] : nullptr), mend);
  }
  const char* status = std::getenv("STANDIN_EXIT");
  return status ? std::atoi(status) : 0;
}
