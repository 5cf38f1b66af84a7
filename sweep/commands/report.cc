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

int report_command(int argc, const char* const* argv) {
  SweepArgs args;
  CaseFile file;
  SweepState state;
  if (!read_sweep(argc, argv, Command::report, args, file, state)) return kExitNotAllDone;
  const Tally tally = tally_of(state.records);
  std::string err;
  if (!write_page(file, std::move(state.records), args.page, &err)) {
    say(err);
    return kExitNotAllDone;
  }
  // Where to point a browser, as written.
  const std::string page = page_path(file, args.page);
  std::string shown = page;
  platform::absolute_path(page, shown);
  std::printf("%s\n", shown.c_str());
  return exit_status_of(tally);
}

}  // namespace sweep
