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

int run_command(int argc, const char* const* argv) {
  SweepArgs args;
  CaseFile file;
  if (!parse_args(argc, argv, Command::run, args) || !case_file_read(args.case_file, file)) return kExitNotAllDone;

  std::string korva;
  RunSettings settings;
  SweepLock lock;
  if (!korva_beside(korva) || !take_sweep_lock(file.path, lock)) return kExitNotAllDone;
  const std::string dir = sweep_folder(file.path);
  std::string err;
  if (!make_sweep_folder(dir, &err) || !platform::absolute_path(dir, settings.sweep_dir)) {
    say(err.empty() ? "Error: cannot find the sweep folder " + dir : err);
    return kExitNotAllDone;
  }
  settings.jobs = args.jobs ? args.jobs : platform::processor_count();
  settings.timeout = args.timeout;
  settings.grace = args.grace;
  settings.retry = args.retry;
  settings.halt = args.halt;
  settings.file_cases = file.cases.size();

  // What is done stays done: only the rest runs, unless /all. The stop of
  // an earlier run tells no more of the cases it left.
  std::remove(run_stop_file(dir).c_str());
  const Plan plan = plan_of_records(file, args.all ? Keep::none : Keep::done);
  const std::size_t skipped = count_of(plan.kept, Outcome::done);
  if (skipped > 0) std::printf("%zu of %zu cases done before, %zu to run\n", skipped, file.cases.size(), plan.cases.size());

  Tally tally = plan.kept;
  tally.total = file.cases.size();
  ShownCases not_done;
  bool all_written = true;
  LivePage page = live_page(args);
  const RunEnd ended = run_plan(file, plan.cases, korva, settings, false, tally, not_done, all_written, page);
  count_rest_as_not_run(tally);
  // Kept for the cases it left, which say why they did not run; were it
  // lost, they would only say less.
  if (!ended.halted.empty()) write_stop(run_stop_file(dir), ended.halted);
  print_summary(stdout, file, not_done, tally, ended.halted);
  ProgressDisplay display = progress_display(false);
  update_page(page, display, file, true, [&] { return read_case_records(file); });
  release_run_lock(lock.held);  // an interrupted ksweep ends without unwinding
  if (ended.interrupt) platform::end_by_interrupt(ended.interrupt);
  return all_written && !page.failed && all_done(tally) ? kExitAllDone : kExitNotAllDone;
}

}  // namespace sweep
