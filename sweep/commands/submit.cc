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

namespace {

// /wait: until every submitted case is recorded or lost, with the progress
// of run, and the page when it is on; false after a message. state then
// holds every case's.
bool wait_for_cases(const CaseFile& file, const std::vector<std::size_t>& plan, double started, LivePage& page,
                    SweepState& state) {
  ProgressDisplay display = progress_display(false);
  std::vector<char> told(file.cases.size(), 0);
  for (;;) {
    std::string err;
    if (!read_sweep_state(file, state, &err)) {
      clear_progress(display);
      return say(err);
    }
    RunProgress progress;
    progress.tally.total = plan.size();
    progress.started = started;
    for (const std::size_t i : plan) {
      const Record& r = state.records[i];
      if (r.queue == QueueState::pending) continue;
      if (r.queue == QueueState::running) {
        ++progress.running;
        continue;
      }
      ++progress.finished;
      count(progress.tally, r.outcome, r.queue);
      if (!told[i]) show_case_end(display, r, true, "");
      told[i] = 1;
    }
    if (progress.finished == progress.tally.total) break;
    update_page(page, display, file, false, [&] { return state.records; });
    show_progress(display, progress);
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  clear_progress(display);
  return true;
}

// What every array of a submission shares.
struct Submission {
  CaseFile file;
  SweepArgs args;
  SubmitSettings settings;
};

// Submits these cases as one job array and records the job; false after a
// message.
bool submit_array(const Submission& s, const std::vector<std::size_t>& cases) {
  SubmittedJob submitted;
  std::string err;
  if (!submit_cases(s.file, cases, s.settings, submitted, &err)) return say(err);
  std::printf("Submitted job %lld: %zu cases in %zu tasks\n", submitted.id, cases.size(), submitted.tasks);
  std::fflush(stdout);
  const std::string sweep_dir = sweep_folder(s.settings.case_file);
  if (!write_job(sweep_dir, submitted))
    return say("Error: cannot record job " + std::to_string(submitted.id) + " in " + jobs_folder(sweep_dir));
  return true;
}

}  // namespace

int submit_command(int argc, const char* const* argv) {
  if (refused_without_slurm("submit")) return kExitNotAllDone;
  const double started = platform::monotonic_seconds();
  Submission s;
  SweepState state;
  const SweepArgs& args = s.args;
  if (!parse_args(argc, argv, Command::submit, s.args) || !case_file_read(args.case_file, s.file))
    return kExitNotAllDone;
  SubmitSettings& settings = s.settings;
  // Held while it submits and waits: a run meanwhile would run the cases
  // the tasks are given. The tasks take no lock.
  SweepLock lock;
  if (!korva_beside(settings.korva) || !take_sweep_lock(s.file.path, lock)) return kExitNotAllDone;
  settings.ksweep = platform::own_program_file();
  // The job script names everything by absolute path: the tasks start
  // wherever Slurm puts them.
  if (!platform::absolute_path(s.file.path, settings.case_file)) {
    std::fprintf(stderr, "Error: cannot read the case file %s: %s\n", s.file.path.c_str(),
                 platform::error_text(ENAMETOOLONG).c_str());
    return kExitNotAllDone;
  }
  if (!sweep_state(s.file, state)) return kExitNotAllDone;

  // What is done, or queued already, is not submitted again unless /all.
  const Plan plan = plan_cases(s.file.cases.size(), state.records, args.all ? Keep::none : Keep::done_or_queued);
  if (plan.cases.empty()) {
    const Tally tally = tally_of(state.records);
    std::printf("Nothing to submit: %s\n", totals_line(tally).c_str());
    return exit_status_of(tally);
  }
  settings.tasks = args.tasks;
  settings.limit = args.limit;
  settings.jobs = args.jobs ? args.jobs : 1;
  settings.sbatch_words = args.sbatch_words;
  settings.task_words = args.task_words;
  if (!submit_array(s, plan.cases)) return kExitNotAllDone;
  LivePage page = live_page(args);
  if (!args.wait) {
    // Without /wait, the page as the submission leaves the cases.
    ProgressDisplay display = progress_display(false);
    update_page(page, display, s.file, true, [&] {
      SweepState now;
      std::string ignored;
      read_sweep_state(s.file, now, &ignored);
      return std::move(now.records);
    });
    return page.failed ? kExitNotAllDone : kExitAllDone;
  }

  // /wait with retries: the cases that the cluster lost go again, as an
  // array of just those.
  std::vector<std::size_t> cases = plan.cases;
  for (std::size_t round = 1;; ++round) {
    if (!wait_for_cases(s.file, cases, started, page, state)) return kExitNotAllDone;
    std::vector<std::size_t> lost;
    for (const std::size_t i : cases)
      if (state.records[i].queue == QueueState::lost && lost_to_the_cluster(state.records[i].scheduler))
        lost.push_back(i);
    if (lost.empty() || !lost_runs_again(args.retry, round)) break;
    std::printf("%zu %s lost, submitted again (retry %zu of %zu)\n", lost.size(), lost.size() == 1 ? "case" : "cases",
                round, args.retry.retries);
    if (!submit_array(s, lost)) return kExitNotAllDone;
    cases = lost;
  }
  ShownCases not_done;
  for (const std::size_t i : plan.cases)
    if (state.records[i].outcome != Outcome::done) add_shown(not_done, i, state.records[i]);
  const Tally tally = tally_of(state.records);
  print_summary(stdout, s.file, not_done, tally);
  ProgressDisplay display = progress_display(false);
  update_page(page, display, s.file, true, [&] { return std::move(state.records); });
  return page.failed ? kExitNotAllDone : exit_status_of(tally);
}

}  // namespace sweep
