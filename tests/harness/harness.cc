// The portable part of the test harness; harness-posix.cc and
// harness-win32.cc hold what differs.
#include "tests/harness/harness.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "tests/harness/harness_os.h"

namespace harness {

namespace {

// Names a test's scratch directory: "Suite.Test", with the "/" of
// parameterised tests made harmless.
std::string current_test_name() {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "NoTest";
  // A name has to stay one path component, so "Suite/0.Test/1" becomes "Suite_0.Test_1"; a
  // backslash or colon would split or spoil it on Windows.
  for (char& c : name)
    if (c == '/' || c == '\\' || c == ':') c = '_';
  return name;
}

// A fatal failure stops the test wherever it is raised: in a helper as in
// the test body, so that a helper that cannot write its file does not leave
// the test going on without it.
struct FatalFailureStopsTheTest : testing::EmptyTestEventListener {
  void OnTestPartResult(const testing::TestPartResult& result) override {
    // GoogleTest takes an AssertionException as a failure already reported, so the unwinding ends
    // the test without a second report.
    if (result.type() == testing::TestPartResult::kFatalFailure) throw testing::AssertionException(result);
  }
};

// The machine's own settings must not leak into a test: every test binary
// starts with none of the variables korva reads and with an empty registry.
struct StartUp {
  StartUp() {
    clear_settings();
    os::start_registry();
    // Appended after the default printer, so the message is printed before this listener throws.
    // The listener list takes ownership of the object.
    testing::UnitTest::GetInstance()->listeners().Append(new FatalFailureStopsTheTest);
  }
};
// Constructed during static initialisation, so the environment and the registry are settled before
// main. The key constants below are plain pointers to literals and are ready by then.
const StartUp start_up;

}  // namespace

const char* const kProductKey = "SOFTWARE\\Korvalabs\\Korvasim\\38.0\\ksim";
const char* const kCompanionKey = "SOFTWARE\\Korvalabs\\Korvamix\\38.0\\ksim";
const char* const kBaseKey = "SOFTWARE\\Korvalabs\\Korvabase\\38.0\\ksim";

// KORVA_REGISTRY is not on the list, so a call in the middle of a test leaves the registry file of
// set_registry in use.
void clear_settings() {
  for (const char* name : {"KSIM_TOPS", "xsdf", "uslb", "ksini", "VS.NET", "VSNET", "ksdebug_exe",
                           "ksdebug_project", "STANDIN_EXIT", "STANDIN_MEND", "STANDIN_MEND_AFTER"})
    set_env(name, std::nullopt);
}

std::string registry_section(const std::string& key) { return "[HKEY_LOCAL_MACHINE\\" + key + "]\n"; }

std::string registry_escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    // The extra backslash goes in front of the character, which is kept: C:\a"b becomes C:\\a\"b.
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out;
}

std::string korva_exe() { return os::native_path(KORVA_EXE); }
std::string kstime_exe() { return os::native_path(KSTIME_EXE); }
std::string ksweep_exe() { return os::native_path(KSWEEP_EXE); }
std::string standin_exe() { return os::native_path(STANDIN_EXE); }
std::string source_dir() { return os::native_path(KORVA_SOURCE_DIR); }
std::string binary_dir() { return os::native_path(KORVA_BINARY_DIR); }

std::string scratch_root() { return join(binary_dir(), "scratch"); }

std::string make_scratch_dir(const std::string& suffix) {
  const std::string dir = join(scratch_root(), current_test_name() + suffix);
  // A second call in one test with the same suffix also lands here and empties the first
  // directory, so two directories need two suffixes.
  if (exists(dir)) remove_tree(dir);
  make_dir(dir);
  return dir;
}

std::string join(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == os::kSeparator) return dir + name;
  return dir + os::kSeparator + name;
}

bool write_bytes(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The file is closed even after a short write, hence fclose comes first in the expression. Its
  // result counts too, as buffered bytes may fail to reach the disk until then.
  return std::fclose(f) == 0 && ok;
}

void write_file(const std::string& path, const std::string& bytes) {
  // ASSERT_TRUE by itself returns from this function alone; it is the throwing listener that stops
  // the caller as well.
  ASSERT_TRUE(write_bytes(path, bytes)) << "cannot write " << path;
}

std::string read_file(const std::string& path) {
  std::string bytes;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return bytes;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
  std::fclose(f);
  return bytes;
}

void copy_program(const std::string& from, const std::string& to) {
  const std::string bytes = read_file(from);
  ASSERT_FALSE(bytes.empty()) << "no program at " << from;
  write_file(to, bytes);
  os::make_executable(to);
}

std::vector<std::string> read_args(const std::string& path) {
  std::vector<std::string> args;
  const std::string bytes = read_file(path);
  std::size_t start = 0;
  // Elements are taken up to their newline, so an empty argument survives and an unended tail is
  // dropped: "a\n\nb" gives "a" and "".
  for (std::size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1)
    args.push_back(bytes.substr(start, end - start));
  return args;
}

void make_installation(const std::string& top, const InstallParts& parts) {
  const std::string xeq = join(top, "xeq");
  make_dir(xeq);
  if (parts.engine) copy_program(standin_exe(), join(xeq, "ksmain.exe"));
  if (parts.agent) copy_program(standin_exe(), join(xeq, "getridof.exe"));
  if (parts.help) {
    const std::string help = read_file(join(join(source_dir(), "xeq"), "korva.help"));
    ASSERT_FALSE(help.empty()) << "no help file in the source tree";
    write_file(join(xeq, "korva.help"), help);
  }
  if (parts.script) write_file(join(xeq, "iks.scp"), "* IKS script of the test installation\nend\n");
}

bool os::answer_step(Answering& answering, const std::string& err_so_far, double now, std::string& to_write) {
  int shown = 0;
  // The whole text is counted afresh at every call, so a prompt that arrived in two pieces counts
  // once it is complete. The search advances by the prompt's length, which must not be zero.
  for (std::size_t at = err_so_far.find(answering.prompt); at != std::string::npos;
       at = err_so_far.find(answering.prompt, at + answering.prompt.size()))
    ++shown;
  to_write.clear();
  if (shown > answering.run->answered) {
    // Several prompts may have come since the last look: with 1 answered and 3 shown, two answers
    // go out together.
    for (int i = answering.run->answered; i < shown; ++i) to_write += answering.answer;
    answering.run->answered = shown;
    answering.last_progress = now;
    return true;
  }
  // Silence of exactly stall_seconds is still allowed: with 5 seconds and progress at 10, the step
  // at 15 returns true and one at 15.1 reports the stall.
  if (now - answering.last_progress <= answering.stall_seconds) return true;
  answering.run->stalled = true;
  return false;
}

ProcessResult run_program(const std::string& program, const std::vector<std::string>& args,
                          const std::string& cwd, const EnvChanges& env, const std::string& stdin_text) {
  return os::run_child(program, args, cwd, env, stdin_text, nullptr);
}

ProcessResult run_program_into(const std::string& out_file, const std::string& program,
                               const std::vector<std::string>& args, const std::string& cwd) {
  return os::run_child(program, args, cwd, {}, "", nullptr, out_file);
}

AnsweredRun run_answering(const std::string& program, const std::vector<std::string>& args,
                          const std::string& cwd, const std::string& prompt, const std::string& answer,
                          double stall_seconds) {
  AnsweredRun run;
  os::Answering answering{prompt, answer, stall_seconds, 0, &run};
  run.result = os::run_child(program, args, cwd, {}, "", &answering);
  return run;
}

ProcessResult run_korva(const std::vector<std::string>& args, const std::string& cwd,
                        const EnvChanges& env, const std::string& stdin_text) {
  return run_program(korva_exe(), args, cwd, env, stdin_text);
}

std::string text_mode(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\n')
      out += kTextLineEnd;
    else
      out += c;
  }
  return out;
}

std::string standin_input(const std::vector<std::string>& directives) {
  std::string text = "* a case for the stand-in engine\n";
  for (const std::string& d : directives) text += "standin: " + d + "\n";
  return text + "END\n";
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type from = 0;
  // Stopping at the size keeps a final newline from adding an empty line: "a\r\n\nb\n" gives "a",
  // "" and "b".
  while (from < text.size()) {
    std::string::size_type end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    from = end + 1;
  }
  return lines;
}

}  // namespace harness
