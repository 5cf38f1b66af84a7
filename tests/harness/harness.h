// Test harness: scratch directories, a scratch installation and registry, and
// running the real programs with their streams captured.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace harness {

struct ProcessResult {
  int status = -999;  // exit status as the parent sees it (fatal: kFatalStatus)
  int signal = 0;     // posix: the signal that ended the program (status 128 + signal)
  std::string out;    // standard output, bytes as written
  std::string err;    // standard error
};

// The fatal exit status as a parent sees it: -1 on Windows, 255 on posix.
extern const int kFatalStatus;

// Environment changes for a child: a value sets the variable, none unsets it.
using EnvChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Runs program with args (argv[1..]) in cwd, feeding stdin_text, capturing both
// streams. On Windows the arguments are quoted so that the child receives
// them unchanged. Standard output is captured so that the program cannot
// name where it goes (a file without a name on posix, a pipe on Windows), as
// for output to a terminal or a pipe.
ProcessResult run_program(const std::string& program, const std::vector<std::string>& args,
                          const std::string& cwd, const EnvChanges& env = {},
                          const std::string& stdin_text = "");
// The same with standard output written into the file out_file (an
// absolute path, created or emptied), as a shell's "> out_file" does; out
// is then empty.
ProcessResult run_program_into(const std::string& out_file, const std::string& program,
                               const std::vector<std::string>& args, const std::string& cwd);

// Ends the process of that id at once, as kill -9 or TerminateProcess does.
void kill_process(long long pid);
// The number of live processes running the program file (on Windows, of
// its file name: the processes of the test run's own Wine prefix).
std::size_t processes_of(const std::string& program);

// What run_answering saw: how many prompts it answered, and whether the
// program was left waiting with no new prompt shown (its standard input was
// then closed, which lets it run on).
struct AnsweredRun {
  ProcessResult result;
  int answered = 0;
  bool stalled = false;
};

// Runs program as run_program does, with standard input a pipe: each time one
// more prompt has appeared on its standard error, answer is written to the
// pipe. When no new prompt appears for stall_seconds, the pipe is closed.
AnsweredRun run_answering(const std::string& program, const std::vector<std::string>& args,
                          const std::string& cwd, const std::string& prompt, const std::string& answer,
                          double stall_seconds);

// Sets (a value) or unsets (none) a variable in this process's environment,
// which the programs it starts inherit. (Windows: an empty value reaches the
// children, but this process's getenv then sees the variable unset; pass it
// in EnvChanges to give a child an empty variable.)
void set_env(const std::string& name, const std::optional<std::string>& value);

// Paths of the built programs, in the platform's own form.
std::string korva_exe();
std::string kstime_exe();
std::string ksweep_exe();
std::string standin_exe();
std::string source_dir();
// The build directory (its scratch area is <binary dir>/scratch).
std::string binary_dir();

// A fresh empty directory below the build's scratch area, named after the
// running test plus suffix.
std::string make_scratch_dir(const std::string& suffix = "");

// Joins with the native separator.
std::string join(const std::string& dir, const std::string& name);
void write_file(const std::string& path, const std::string& bytes);  // binary
std::string read_file(const std::string& path);                       // binary; empty if missing
bool exists(const std::string& path);
void make_dir(const std::string& path);
void remove_tree(const std::string& path);
std::vector<std::string> list_dir(const std::string& dir);  // sorted names
// Copies a program file (the stand-in, say) to another name; the copy is
// executable on posix.
void copy_program(const std::string& from, const std::string& to);
// Splits a stand-in's <role>.args file into its elements (each ends in "\n").
std::vector<std::string> read_args(const std::string& path);

// Unsets every variable that korva or the stand-ins read from the machine
// (KSIM_TOPS, xsdf, uslb, ksini, the debugger's, STANDIN_EXIT): each test
// binary starts so, and each end-to-end test.
void clear_settings();

// The keys below HKEY_LOCAL_MACHINE whose value "kortop" names the top of
// the product, the companion product and the base system.
extern const char* const kProductKey;
extern const char* const kCompanionKey;
extern const char* const kBaseKey;

// The section line of a key in a registry export: "[HKEY_LOCAL_MACHINE\<key>]".
std::string registry_section(const std::string& key);
// A text as an export writes it between double quotes: "\" and "\"" escaped.
std::string registry_escape(const std::string& text);

// The registry contents a test wants: each top is set when it has a value.
struct Registry {
  std::optional<std::string> product_top;    // Korvasim 38.0 kortop
  std::optional<std::string> companion_top;  // Korvamix 38.0 kortop
  std::optional<std::string> base_top;       // Korvabase 38.0 kortop
};

// Makes the registry hold exactly these tops, for this process and the
// programs it starts (posix: a scratch registry file named by KORVA_REGISTRY
// in this process's environment; Windows: keys under HKEY_LOCAL_MACHINE in
// the test's Wine prefix). clear_registry removes them again.
void set_registry(const Registry& registry);
void clear_registry();
// What korva writes after a message that the product's registry entry is
// missing: on posix the line naming the registry file it read (file, or the
// one of set_registry when none is given); nothing on Windows.
std::string registry_file_line(const std::optional<std::string>& file = {});

// Lays out an installation top in dir: xeq/ksmain.exe (the stand-in engine),
// xeq/getridof.exe (the stand-in agent), xeq/korva.help, xeq/iks.scp, each
// when asked for.
struct InstallParts {
  bool engine = true;
  bool agent = true;
  bool help = true;
  bool script = true;
};
void make_installation(const std::string& top, const InstallParts& parts = {});

// Runs korva in cwd with env, feeding stdin_text.
ProcessResult run_korva(const std::vector<std::string>& args, const std::string& cwd,
                        const EnvChanges& env = {}, const std::string& stdin_text = "");

// An input file for the stand-in engine: each directive on a "standin: "
// line, among lines the engine passes over.
std::string standin_input(const std::vector<std::string>& directives);

// The lines of a text, their ends (LF or CR LF) taken off; a last line
// without an end counts too.
std::vector<std::string> lines_of(const std::string& text);

// "\n" on posix, "\r\n" on Windows: what a text-mode "\n" becomes on disk.
extern const char* const kTextLineEnd;
// Replaces each "\n" of text by kTextLineEnd.
std::string text_mode(const std::string& text);

}  // namespace harness
