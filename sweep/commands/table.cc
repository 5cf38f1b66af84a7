#include "sweep/commands/commands.h"

#include <cstdio>
#include <string>

#include "common/text_compare.h"
#include "platform/child.h"
#include "sweep/answer_table.h"
#include "sweep/case_file.h"
#include "sweep/slurm/slurm_files.h"
#include "sweep/slurm/sweep_state.h"

namespace sweep {

namespace {

bool is_table_option(const std::string& word) {
  return equal_ignoring_case(word, "/csv") || equal_ignoring_case(word, "/tsv") || equal_ignoring_case(word, "/json");
}

}  // namespace

int table_command(int argc, const char* const* argv) {
  std::string case_file;
  TableFormat format = TableFormat::csv;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (equal_ignoring_case(a, "/csv")) format = TableFormat::csv;
    else if (equal_ignoring_case(a, "/tsv")) format = TableFormat::tsv;
    else if (equal_ignoring_case(a, "/json")) format = TableFormat::json;
    else if (is_option_word(a, is_table_option)) {
      std::fprintf(stderr, "Error: unrecognized option: %s\n", a.c_str());
      return 1;
    } else if (!case_file.empty()) {
      std::fprintf(stderr, "Error: one case file only: %s\n", a.c_str());
      return 1;
    } else {
      case_file = a;
    }
  }
  if (case_file.empty()) {
    std::fprintf(stderr, "Error: no case file given\n");
    return 1;
  }
  CaseFile file;
  std::string error;
  if (!read_case_file(case_file, file, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  // A submitted sweep's cases are shown as status shows them, Slurm's state
  // merged in, which needs every record at once; otherwise the records too
  // are read a block at a time.
  const bool submitted = platform::kCaptureAvailable && !read_jobs(sweep_folder(file.path)).empty();
  SweepState state;
  if (submitted && !read_sweep_state(file, state, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  print_answer_table(stdout, file, format, submitted ? &state.records : nullptr);
  return 0;
}

}  // namespace sweep
