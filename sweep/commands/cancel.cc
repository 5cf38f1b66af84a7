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

int cancel_command(int argc, const char* const* argv) {
  if (refused_without_slurm("cancel")) return kExitNotAllDone;
  SweepArgs args;
  CaseFile file;
  SweepState state;
  if (!read_sweep(argc, argv, Command::cancel, args, file, state)) return kExitNotAllDone;
  if (state.active.empty()) {
    std::printf("No job of this sweep is queued or running\n");
    return kExitAllDone;
  }
  std::vector<std::string> ids;
  for (const long long id : state.active) ids.push_back(std::to_string(id));
  std::string out, err;
  if (!run_scheduler_tool("scancel", ids, out, &err)) {
    say(err);
    return kExitNotAllDone;
  }
  for (const std::string& id : ids) std::printf("Cancelled job %s\n", id.c_str());
  return kExitAllDone;
}

}  // namespace sweep
