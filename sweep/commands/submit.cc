/*
 * Puts the cases that still need a run on a cluster as a job array and, with /wait, stays until
 * they end and sums them up. The order matters: the sweep lock is taken before the states are
 * read, the plan is made from those states, and a scheduler is chosen only when the plan has
 * cases. The Submission gathers what the array needs on the way, and Submitted brings back the
 * states. Without /wait the command ends after one writing of the page, and its status tells of
 * the submission, not of the cases.
 */
#include <cstdio>

#include "platform/platform.h"
#include "sweep/closing_tally.h"
#include "sweep/commands/commands.h"
#include "sweep/page/live_page.h"
#include "sweep/plan.h"
#include "sweep/cluster/cluster_backend.h"
#include "sweep/summary.h"
#include "sweep/sweep_lock.h"

namespace sweep {

namespace {

// Options shared with other commands come through described(), which gives them the wording of
// this one. Those passed nullptr as help are told of together in the nameless rule after them.
// defaulting() makes /jobs 1 here, so jobs can be read without asking whether it was given.
constexpr OptionRule kOptions[] = {
    described(kTasksOption, "M",
              "at most M array tasks, each running its block of the\n"
              "cases (default: as many tasks as the partition's CPUs\n"
              "or the queue's slots run at once, each taking its next\n"
              "case as it goes)"),
    {.name = "/limit", .form = ValueForm::number, .low = 1, .high = 100000000, .field = &Options::limit,
     .needs = "/limit needs a whole number, at least 1", .value_name = "K", .help = "at most K tasks at once"},
    described(defaulting(kJobsOption, 1), "J", "cases at once within a task (default {default})"),
    described(kAllOption, nullptr, "submits every case again"),
    {.name = "/wait", .form = ValueForm::flag, .field = &Options::wait,
     .help = "waits until the array ends, with the progress of run;\n"
             "with /retries=N, submits the cases that end lost again"},
    // As run's, told of in one line.
    described(kRetriesOption, "N", nullptr),
    described(kRetryWaitOption, "SECONDS", nullptr),
    described(kRetryOnOption, "OUTCOME,...", nullptr),
    described(kHaltOption, "K|P%|none", nullptr),
    described(kGraceOption, "SECONDS", nullptr),
    {.value_name = "retries, /halt, /timeout-grace", .help = "as for run, within each task"},
    described(kReportOption, "FILE", "writes the page of report, and rewrites it while waiting"),
    described(kRefreshOption, "SECONDS", "the page reloads itself that often"),
    {.name = "/scheduler", .form = ValueForm::needed_text, .field = &Options::scheduler,
     .value_name = "slurm|gridengine",
     .help = "the cluster's scheduler (default: the one whose sbatch or\n"
             "qsub is on PATH)"},
    {.value_name = "-- scheduler words",
     .help = "passed to sbatch or qsub unchanged (--partition=..., -q ...)"},
};

CommandEnd submit_command(const std::vector<std::string>& words) {
  std::string err;
  // Asked of the first scheduler before any word is parsed, so that where clusters cannot be used
  // this is the message, whatever else is wrong.
  if (!cluster_backend(*schedulers()[0]).usable("submit", &err)) return refused(err);
  Submission submission;
  // Taken before the files are read, so that the time counts from the start of the command.
  submission.started = platform::monotonic_seconds();
  Options options;
  CaseFile file;
  if (!parse_case_command(words, kSubmitOptions, options, &err) || !read_case_file(options.words[0], file, &err) ||
      !korva_beside(submission.korva, &err))
    return refused(err);
  // Held while it submits and waits: a run meanwhile would run the cases
  // the tasks are given. The tasks take no lock.
  SweepLock lock;
  // Taken before the states are read: a run that ended between the reading and the lock would
  // leave the plan with cases already done.
  if (!take_sweep_lock(file.path, lock, &err)) return refused(err);
  submission.ksweep = platform::own_program_file();
  // The cluster's tasks start anywhere: the case file by its absolute path.
  if (!platform::absolute_path(file.path, submission.case_file))
    return refused("Error: cannot read the case file " + file.path + ": " + platform::error_text(platform::kNameTooLong));
  std::vector<CaseView> states;
  if (!read_views(file, states, &err)) return refused(err);

  // What is done, or queued already, is not submitted again unless /all.
  const Plan plan = plan_cases(file.cases.size(), states, options.all.given ? Keep::none : Keep::done_or_queued);
  // Nothing to do is no error in itself. The status follows the tally: 0 when all is done, but 1
  // when cases are still queued.
  if (plan.cases.empty()) {
    const Tally tally = tally_of(states);
    std::printf("Nothing to submit: %s\n", totals_line(tally).c_str());
    return finished(exit_status_of(tally));
  }
  Scheduler* scheduler = nullptr;
  // Comes after the empty plan has been dealt with, so a finished sweep gets its answer without a
  // choice of scheduler.
  if (!choose_scheduler(options.scheduler.text, scheduler, &err)) return refused(err);
  Backend& cluster = cluster_backend(*scheduler);
  submission.run.jobs = unsigned(options.jobs.number);
  submission.run.retry = retry_policy(options);
  submission.tasks = std::size_t(options.tasks.number);
  submission.limit = std::size_t(options.limit.number);
  submission.wait = options.wait.given;
  // Two lists that must not be mixed: words are those passed through to the scheduler, task_words
  // the options meant for the tasks.
  submission.words = options.passed;
  submission.task_words = options.task_words;
  ProgressDisplay display = progress_display(false);
  LivePage page = live_page(options.report.given, page_settings(options.report, options), display);
  Submitted submitted;
  // The observers hold the display and the page, which is how progress and page are kept up during
  // the submission and the wait.
  const bool ok = cluster.submit(file, plan.cases, submission, {progress_observer(display, ""), page_observer(page, file)},
                               submitted, &err);
  // Before the refusal as well, so that a message does not land on a progress line.
  clear_progress(display);
  if (!ok) return refused(err);
  if (!submission.wait) {
    // Without /wait, the page as the submission leaves the cases.
    write_last_page(page, file, [&] {
      // The states are read afresh, since those read earlier are from before the submission. An
      // error is dropped: the array is already submitted, and a page with less on it does not undo
      // that.
      std::vector<CaseView> now;
      std::string ignored;
      read_views(file, now, &ignored);
      return now;
    });
    // Whether the cases succeed is not known yet, so only a page that could not be written makes
    // this 1.
    return finished(page.failed ? kExitNotAllDone : kExitAllDone);
  }
  // The cases that halved steps added on the cluster are in the file of
  // added cases by now: told with the others.
  std::vector<std::size_t> ran = plan.cases;
  // The new cases stand after the old ones: with 10 cases before and 12 now, 10 and 11 are added
  // to ran. File and states are replaced together, because a position must mean the same case in
  // both. If a reading fails, the summary goes on with the file and states it had.
  if (CaseFile after; file.chain.halve > 0 && read_case_file(file.path, after, &err) &&
                      after.cases.size() > file.cases.size() && read_views(after, states, &err)) {
    for (std::size_t i = file.cases.size(); i < after.cases.size(); ++i) ran.push_back(i);
    file = std::move(after);
    submitted.states = std::move(states);
  }
  // The closing takes the states before the page does, since the last page moves them away.
  ClosingTally closing = closing_of(file, submitted.states, ran);
  print_summary(stdout, file, closing.not_done, closing.tally);
  write_last_page(page, file, [&] { return std::move(submitted.states); });
  return finished(page.failed ? kExitNotAllDone : exit_status_of(closing.tally));
}

}  // namespace

const OptionTable kSubmitOptions{kOptions, is_sweep_option, nullptr, 1, true, "submit"};

const Command kSubmitCommand{
    "submit", submit_command, "CASEFILE {options} [-- scheduler words...]",
    "puts the cases that are not done, nor pending or running already, on\n"
    "a cluster, Slurm or Grid Engine, as one job array (posix only); prints\n"
    "the job id and records it in CASEFILE.sweep",
    &kSubmitOptions, "submit study.txt /limit=50 -- --partition=long --time=2:00:00 --mem=4G --account=thermo"};

}  // namespace sweep
