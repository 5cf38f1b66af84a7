// The completion-code reader on any file the engine may leave: it never reads
// past the file, and a file without any key leaves the defaults.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "xeq/run_status.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/korva-fuzz-cod-" + std::to_string(getpid()) + ".cod";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  const CompletionCodes codes = read_completion_codes(path);

  const std::string text(reinterpret_cast<const char*>(data), size);
  if (text.find("KOR") == std::string::npos &&
      (codes.code != 32 || codes.run_type != -99 || codes.script_flag != -1))
    __builtin_trap();
  final_status_letter(codes.run_type, codes.code);

  CompletionCodes direct;
  scan_completion_codes(text, direct);
  return 0;
}
