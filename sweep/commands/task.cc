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

// One array task of a submitted sweep, as its job script runs it:
//   ksweep task CASEFILE SHAREFILE JOBID TASKID /tasks=M /jobs=J /korva=KORVA [/claim]
//               [retry, halt and grace options]
// It runs its share of the share file's cases (with /claim, the cases it
// claims as it goes) and records them as run does, with the retries, the
// halt rule and the grace of submit within the task.
int task_command(int argc, const char* const* argv) {
  std::vector<std::string> positional;
  long long tasks = 0, jobs = 1, job = 0, task = 0;
  std::string korva;
  bool claim = false;
  SweepArgs args;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    std::string value;
    bool has_value = false, ok = true;
    if (take_number(a, kTasksRule, tasks, ok) || take_number(a, kJobsRule, jobs, ok) ||
        take_task_option(a, args, ok)) {
      if (!ok) return kExitNotAllDone;
    } else if (take_option(a, "/korva", value, has_value) && has_value) {
      korva = value;
    } else if (a == "/claim") {
      claim = true;
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 4 || tasks == 0 || korva.empty() ||
      !whole_number(positional[2], 1, 999999999999999999, job) || !whole_number(positional[3], 0, tasks - 1, task)) {
    std::fprintf(stderr, "Error: usage: ksweep task CASEFILE SHAREFILE JOBID TASKID /tasks=M /jobs=J /korva=KORVA\n");
    return kExitNotAllDone;
  }
  std::string text;
  CaseFile share;
  if (!platform::read_small_file(positional[1], text) || !parse_share(text, positional[0], share)) {
    std::fprintf(stderr, "Error: cannot read the share file %s\n", positional[1].c_str());
    return kExitNotAllDone;
  }
  RunSettings settings;
  Plan plan;
  // The task's block of the share: the cases it runs, or when it claims
  // them as it goes the number it may expect, which /halt=P% is taken of.
  const Share block = task_share(share.cases.size(), std::size_t(tasks), std::size_t(task));
  Claimer claimer{claims_folder(positional[1]), std::size_t(task), share.cases.size()};
  bool claims_failed = false;
  std::size_t claimed = 0;
  if (claim) {
    settings.take = [&](std::size_t& index) {
      const Claim result = claim_next(claimer, index);
      claims_failed = result == Claim::failed;
      claimed += result == Claim::claimed;
      return result == Claim::claimed;
    };
  } else {
    plan = plan_cases(share.cases.size(), {}, Keep::none, block.first, block.count);
  }
  settings.sweep_dir = sweep_folder(positional[0]);
  settings.jobs = unsigned(jobs);
  settings.job = job;
  settings.grace = args.grace;
  settings.retry = args.retry;
  settings.halt = args.halt;
  settings.file_cases = block.count;
  std::string err;
  if (!records_writable(settings.sweep_dir, &err)) {
    say(err);
    return kExitNotAllDone;
  }
  Tally tally;
  tally.total = plan.cases.size();
  ShownCases not_done;
  bool all_written = true;
  LivePage no_page;
  const RunEnd ended = run_plan(share, plan.cases, korva, settings, true, tally, not_done, all_written, no_page);
  if (claim) tally.total = claimed;
  if (claims_failed) std::fprintf(stderr, "Error: cannot claim a case in %s\n", claimer.dir.c_str());
  // The halt's reason beside the share file too, for status to tell the
  // cases the task never reached.
  if (!ended.halted.empty()) {
    std::printf("%s\n", ended.halted.c_str());
    write_stop(task_stop_file(positional[1], std::size_t(task)), ended.halted);
  }
  if (ended.interrupt) platform::end_by_interrupt(ended.interrupt);
  // Slurm makes the task's error file before it starts: gone when empty.
  std::string errors = "slurm-" + positional[2] + "_" + positional[3] + ".err";
  drop_if_empty(settings.sweep_dir, errors);
  return all_written && !claims_failed && all_done(tally) ? kExitAllDone : kExitNotAllDone;
}

}  // namespace sweep
