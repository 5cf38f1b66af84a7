#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/platform.h"
#include "sweep/commands/commands.h"
#include "sweep/closing_tally.h"
#include "sweep/page/live_page.h"
#include "sweep/plan.h"
#include "sweep/slurm/slurm_files.h"
#include "sweep/slurm/slurm_submit.h"
#include "sweep/slurm/case_states.h"
#include "sweep/summary.h"
#include "sweep/sweep_lock.h"

namespace sweep {

namespace {

constexpr OptionSpec kOptions[] = {
    described(kTasksOption, "M",
              "at most M array tasks, each running its block of the\n"
              "cases (default: as many tasks as the partition's CPUs\n"
              "run at once, each taking its next case as it goes)"),
    {.name = "/limit", .form = ValueForm::number, .low = 1, .high = 100000000, .field = &Options::limit,
     .needs = "/limit needs a whole number, at least 1", .value_name = "K", .help = "at most K tasks at once"},
    described(defaulting(kJobsOption, 1), "J", "cases at once within a task (default {default})"),
    described(kAllOption, nullptr, "submits every case again"),
    {.name = "/wait", .form = ValueForm::flag, .field = &Options::wait,
     .help = "waits until the array ends, with the progress of run;\n"
             "with /retries=N, submits the cases that end lost again"},
    kRetriesOption,
    kRetryWaitOption,
    kRetryOnOption,
    kHaltOption,
    kGraceOption,
    {.value_name = "retries, /halt, /timeout-grace", .help = "as for run, within each task"},
    described(kReportOption, "FILE", "writes the page of report, and rewrites it while waiting"),
    kRefreshOption,
    {.value_name = "-- sbatch words", .help = "passed to sbatch unchanged (--partition=..., --time=...)"},
};

// /wait: until every submitted case is recorded or lost, its end and the
// progress told to the observers; false with the message in err. state then
// holds every case's.
bool wait_for_cases(const CaseFile& file, const std::vector<std::size_t>& plan, double started,
                    const RunObservers& observers, SweepState& state, std::string* err) {
  std::vector<char> told(file.cases.size(), 0);
  for (;;) {
    if (!read_sweep_state(file, state, err)) return false;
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
      if (!told[i]) tell_ended(observers, i, r, true);
      told[i] = 1;
    }
    if (progress.finished == progress.tally.total) return true;
    tell_tick(observers, progress, [&] { return state.records; });
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
}

// Submits these cases as one job array and records the job; false with the
// message in err.
bool submit_array(const CaseFile& file, const SubmitSettings& settings, const std::vector<std::size_t>& cases,
                  const RunObservers& observers, std::string* err) {
  SubmittedJob submitted;
  if (!submit_cases(file, cases, settings, submitted, err)) return false;
  tell_line(observers, "Submitted job " + std::to_string(submitted.id) + ": " + std::to_string(cases.size()) +
                           " cases in " + std::to_string(submitted.tasks) + " tasks");
  const std::string sweep_dir = sweep_folder(settings.case_file);
  if (write_job(sweep_dir, submitted)) return true;
  *err = "Error: cannot record job " + std::to_string(submitted.id) + " in " + jobs_folder(sweep_dir);
  return false;
}

CommandEnd submit_command(const std::vector<std::string>& words) {
  std::string err;
  if (!slurm_usable("submit", &err)) return refused(err);
  const double started = platform::monotonic_seconds();
  Options options;
  CaseFile file;
  SubmitSettings settings;
  if (!parse_case_command(words, kSubmitOptions, options, &err) || !read_case_file(options.words[0], file, &err) ||
      !korva_beside(settings.korva, &err))
    return refused(err);
  // Held while it submits and waits: a run meanwhile would run the cases
  // the tasks are given. The tasks take no lock.
  SweepLock lock;
  if (!take_sweep_lock(file.path, lock)) return refused("");
  settings.ksweep = platform::own_program_file();
  // The job script names everything by absolute path: the tasks start
  // wherever Slurm puts them.
  if (!platform::absolute_path(file.path, settings.case_file))
    return refused("Error: cannot read the case file " + file.path + ": " + platform::error_text(ENAMETOOLONG));
  SweepState state;
  if (!read_sweep_state(file, state, &err)) return refused(err);

  // What is done, or queued already, is not submitted again unless /all.
  const Plan plan = plan_cases(file.cases.size(), state.records, options.all.given ? Keep::none : Keep::done_or_queued);
  if (plan.cases.empty()) {
    const Tally tally = tally_of(state.records);
    std::printf("Nothing to submit: %s\n", totals_line(tally).c_str());
    return finished(exit_status_of(tally));
  }
  settings.tasks = std::size_t(options.tasks.number);
  settings.limit = std::size_t(options.limit.number);
  settings.jobs = std::size_t(options.jobs.number);
  settings.sbatch_words = options.passed;
  settings.task_words = options.task_words;
  ProgressDisplay display = progress_display(false);
  LivePage page = live_page(options.report.given, page_settings(options.report, options), display);
  const RunObservers observers{progress_observer(display, ""), page_observer(page, file)};
  if (!submit_array(file, settings, plan.cases, observers, &err)) return refused(err);
  if (!options.wait.given) {
    // Without /wait, the page as the submission leaves the cases.
    write_last_page(page, file, [&] {
      std::vector<Record> now;
      std::string ignored;
      read_states(file, now, &ignored);
      return now;
    });
    return finished(page.failed ? kExitNotAllDone : kExitAllDone);
  }

  // /wait with retries: the cases that the cluster lost go again, as an
  // array of just those.
  const RetryPolicy retry = retry_policy(options);
  std::vector<std::size_t> cases = plan.cases;
  for (std::size_t round = 1;; ++round) {
    const bool waited = wait_for_cases(file, cases, started, observers, state, &err);
    clear_progress(display);
    if (!waited) return refused(err);
    std::vector<std::size_t> lost;
    for (const std::size_t i : cases)
      if (state.records[i].queue == QueueState::lost && lost_to_the_cluster(state.records[i].scheduler))
        lost.push_back(i);
    if (lost.empty() || !lost_runs_again(retry, round)) break;
    tell_line(observers, std::to_string(lost.size()) + (lost.size() == 1 ? " case" : " cases") +
                             " lost, submitted again (retry " + std::to_string(round) + " of " +
                             std::to_string(retry.retries) + ")");
    if (!submit_array(file, settings, lost, observers, &err)) return refused(err);
    cases = lost;
  }
  ClosingTally closing = closing_of(state.records, plan.cases);
  print_summary(stdout, file, closing.not_done, closing.tally);
  write_last_page(page, file, [&] { return std::move(state.records); });
  return finished(page.failed ? kExitNotAllDone : exit_status_of(closing.tally));
}

}  // namespace

const OptionTable kSubmitOptions{kOptions, is_sweep_option, nullptr, 1, true};

const Command kSubmitCommand{
    "submit", submit_command,
    "CASEFILE [/tasks=M] [/limit=K] [/jobs=J] [/all] [/wait]\n"
    "[/report[=FILE]] [/refresh=SECONDS] [/timeout-grace=SECONDS]\n"
    "[retries] [/halt=...] [-- sbatch words...]",
    "puts the cases that are not done (or queued) on Slurm as one job\n"
    "array (posix only); prints the job id and records it in CASEFILE.sweep",
    &kSubmitOptions};

}  // namespace sweep
