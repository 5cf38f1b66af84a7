// The command-line stage on argument vectors of any shape, with value
// expansion and an environment the fuzzer controls. The input is split at
// NUL bytes: the first field holds NAME=VALUE lines for the environment, the
// others are the arguments after the program name.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "install/install_search.h"
#include "install/version.h"
#include "xeq/command_line.h"

namespace {

// A scratch working directory with a registry naming an installation top, so
// that the search for the help file never ends the process.
void set_up_once() {
  static bool done = false;
  if (done) return;
  done = true;
  char dir[] = "/tmp/korva-fuzz-XXXXXX";
  if (!mkdtemp(dir) || chdir(dir) != 0) abort();
  const char* product_key = nullptr;
  ZEVER_GET_VSTRINGS(3, &product_key);
  std::FILE* reg = std::fopen("registry.reg", "w");
  std::fprintf(reg,
               "Windows Registry Editor Version 5.00\n\n"
               "[HKEY_LOCAL_MACHINE\\%s\\ksim]\n"
               "\"kortop\"=\"%s/top\"\n",
               product_key, dir);
  std::fclose(reg);
  setenv("KORVA_REGISTRY", (std::string(dir) + "/registry.reg").c_str(), 1);
  // The help display reads standard input between pages: it must not block.
  // (Run with -close_fd_mask=3 so that the messages do not flood the log.)
  int null_fd = open("/dev/null", O_RDONLY);
  dup2(null_fd, 0);
}

bool is_name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  set_up_once();
  std::vector<std::string> fields(1);
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '\0')
      fields.emplace_back();
    else
      fields.back() += char(data[i]);
  }

  std::vector<std::string> names;
  size_t line_start = 0;
  const std::string& env = fields[0];
  while (line_start <= env.size()) {
    size_t line_end = env.find('\n', line_start);
    if (line_end == std::string::npos) line_end = env.size();
    const std::string line = env.substr(line_start, line_end - line_start);
    const size_t eq = line.find('=');
    if (eq != std::string::npos && eq > 0) {
      const std::string name = line.substr(0, eq);
      bool ok = name != "KORVA_REGISTRY";
      for (char c : name) ok = ok && is_name_char(c);
      if (ok && setenv(name.c_str(), line.c_str() + eq + 1, 1) == 0) names.push_back(name);
    }
    line_start = line_end + 1;
  }

  std::vector<const char*> argv = {"korva"};
  for (size_t i = 1; i < fields.size(); ++i) argv.push_back(fields[i].c_str());
  const int argc = int(argv.size());
  argv.push_back(nullptr);

  reset_install_search();
  if (!is_help_request(argc, argv.data())) {
    CommandLine command;
    split_input(argv[1], command.names);
    parse_command_line(argc, argv.data(), command);
    for (const RunOption& option : command.options)
      if (option.value && option.value->size() > 1023) __builtin_trap();
  }
  for (const std::string& name : names) unsetenv(name.c_str());
  return 0;
}
