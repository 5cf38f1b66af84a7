#include "sweep/commands/commands.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/text_compare.h"
#include "platform/child.h"
#include "platform/platform.h"
#include "sweep/answer_table.h"
#include "sweep/case_file.h"
#include "sweep/case_file_out.h"
#include "sweep/slurm/claim.h"
#include "sweep/study/grid.h"
#include "sweep/korva_runner.h"
#include "sweep/study/list_inputs.h"
#include "sweep/plan.h"
#include "sweep/progress.h"
#include "sweep/retry.h"
#include "sweep/record.h"
#include "sweep/page/report_file.h"
#include "sweep/run_cases.h"
#include "sweep/show_case.h"
#include "sweep/slurm/slurm_files.h"
#include "sweep/slurm/slurm_job.h"
#include "sweep/slurm/slurm_submit.h"
#include "sweep/slurm/slurm_tools.h"
#include "sweep/summary.h"
#include "sweep/sweep_lock.h"
#include "sweep/slurm/sweep_state.h"
#include "sweep/sweep_stop.h"
#include "xeq/command_line.h"
#include "sweep/commands/command_args.h"
#include "sweep/commands/run_plan.h"

namespace sweep {

int list_command(int argc, const char* const* argv) {
  std::vector<std::string> patterns, words;
  std::string out_file, value;
  bool has_value = false;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (take_option(a, "/out", value, has_value)) {
      if (!has_value || value.empty()) {
        std::fprintf(stderr, "Error: /out needs a value: /out=...\n");
        return kExitNotAllDone;
      }
      out_file = value;
    } else if (words.empty() && !is_option_word(a, ::is_option_name))
      patterns.push_back(a);
    else
      words.push_back(a);
  }
  if (patterns.empty()) {
    std::fprintf(stderr, "Error: no pattern given\n");
    return kExitNotAllDone;
  }
  CaseFileOut out;
  if (!open_case_file_out(out_file, out)) return kExitNotAllDone;
  const bool listed = write_input_list(out, patterns, words);
  return close_case_file_out(out, listed) && listed ? kExitAllDone : kExitNotAllDone;
}

}  // namespace sweep
