/*
 * Runs the cases of a file that still need it on this machine. The command takes the sweep's lock,
 * plans from the records which cases to keep and which to run, and hands the plan to this
 * machine's back end. Three observers follow the run: one for the progress display, one for the
 * live page and one for the closing tally. Afterwards the summary and the last page are written,
 * and the tally, the page and any interrupt decide how the command ends.
 */
#include <cstdio>

#include "platform/platform.h"
#include "sweep/backend.h"
#include "sweep/commands/commands.h"
#include "sweep/closing_tally.h"
#include "sweep/page/live_page.h"
#include "sweep/plan.h"
#include "sweep/summary.h"
#include "sweep/sweep_lock.h"
#include "sweep/sweep_stop.h"

namespace sweep {

namespace {

constexpr OptionRule kOptions[] = {
    described(kJobsOption, "N", "at most N cases at once (default: the processors, {processors})"),
    {.name = "/timeout", .form = ValueForm::number, .low = 1, .high = 100000000, .field = &Options::timeout,
     .needs = "/timeout needs a whole number of seconds, at least 1", .value_name = "SECONDS",
     .help = "interrupts a case still running after SECONDS"},
    described(kGraceOption, "SECONDS",
              "ends outright a case that has not stopped that\n"
              "long after its interrupt (its timeout, Ctrl-C or a\n"
              "termination request; default {default})"),
    described(kAllOption, nullptr, "runs every case again"),
    described(kRetriesOption, "N", "runs a case whose outcome is transient up to N times more"),
    described(kRetryWaitOption, "SECONDS",
              "the wait before its second attempt (default {default}),\n"
              "doubling for each one after"),
    described(kRetryOnOption, "OUTCOME,...",
              "the outcomes that run again (default: busy,\n"
              "not started, interrupted (not by ksweep), and lost on a cluster)"),
    described(kHaltOption, "K|P%|none",
              "starts no case once K cases (P % of the file's) ended\n"
              "not done; without it a sweep whose first 10 attempts\n"
              "all end fatal or not started for one reason stops;\n"
              "/halt=none never stops"),
    described(kReportOption, "FILE", "rewrites the page of report as cases end"),
    described(kRefreshOption, "SECONDS", "the page reloads itself that often (default: every 10\nseconds while cases run)"),
};

CommandEnd run_command(const std::vector<std::string>& words) {
  Options options;
  CaseFile file;
  Submission submission;
  RunSettings& settings = submission.run;
  std::string err;
  // Each step relies on the one before: words[0] exists only after a successful parse. The first
  // failure stops the chain, so err holds its message.
  if (!parse_case_command(words, kRunOptions, options, &err) || !read_case_file(options.words[0], file, &err) ||
      !korva_beside(submission.korva, &err))
    return refused(err);
  // Taken before the sweep folder is made and the records are read, so the plan is drawn up under
  // the lock. The variable lives until the command returns, past the last page.
  SweepLock lock;
  if (!take_sweep_lock(file.path, lock, &err)) return refused(err);
  const std::string dir = sweep_folder(file.path);
  if (!make_sweep_folder(dir, &err) || !platform::absolute_path(dir, settings.sweep_dir))
    return refused(err.empty() ? "Error: cannot find the sweep folder " + dir : err);
  settings.jobs = options.jobs.given ? unsigned(options.jobs.number) : platform::processor_count();
  settings.timeout = double(options.timeout.number);
  settings.grace = double(options.grace.number);
  settings.retry = retry_policy(options);
  settings.halt = halt_rule(options);
  settings.file_cases = file.cases.size();
  // Appends to the same file object the run works on, so file.cases can grow during submit. The
  // lambda holds file by reference, and file must outlive every use of settings.
  settings.add_case = [&file](AddedCase&& added) { return append_case(file, std::move(added)); };
  settings.record_waits = true;

  // What is done stays done: only the rest runs, unless /all. The stop of
  // an earlier run tells no more of the cases it left.
  std::remove(run_stop_file(dir).c_str());
  const Plan plan = plan_of_records(file, options.all.given ? Keep::none : Keep::done);
  const std::size_t skipped = count_of(plan.kept, Outcome::done);
  if (skipped > 0) std::printf("%zu of %zu cases done before, %zu to run\n", skipped, file.cases.size(), plan.cases.size());

  ClosingTally closing;
  // Starts from the cases kept, so that the summary covers the whole file: with 10 cases of which
  // 6 are done, the tally begins with those 6 and a total of 10, and the run adds the other 4.
  closing.tally = plan.kept;
  closing.tally.total = file.cases.size();
  ProgressDisplay display = progress_display(false);
  LivePage page = live_page(options.report.given, page_settings(options.report, options), display);
  Submitted ended;
  // The display, page and closing tally are declared before this call and read after it; they must
  // stay in place while the observers are in use.
  this_machine_backend().submit(file, plan.cases, submission,
                                {progress_observer(display, settings.sweep_dir), page_observer(page, file),
                                 closing_observer(closing, file)},
                                ended, &err);
  clear_progress(display);
  // Set again because the earlier total may be out of date: 10 cases with 2 added make 12. This
  // has to come before the rest are counted as not run.
  closing.tally.total = file.cases.size();  // with the cases halved steps added
  count_rest_as_not_run(closing.tally);
  // Kept for the cases it left, which say why they did not run; were it
  // lost, they would only say less.
  if (!ended.halted.empty()) write_stop(run_stop_file(dir), ended.halted);
  print_summary(stdout, file, closing.not_done, closing.tally, ended.halted);
  write_last_page(page, file, [&] { return recorded_views(file); });
  // A page that could not be written makes the command end as not all done, even when each case is
  // done.
  const bool all = all_done(closing) && !page.failed;
  return CommandEnd{all ? kExitAllDone : kExitNotAllDone, "", ended.interrupt};
}

}  // namespace

const OptionTable kRunOptions{kOptions, is_sweep_option, nullptr, 1, false, "run"};

const Command kRunCommand{
    "run", run_command, "CASEFILE",
    "runs each case that is not done, as the korva beside ksweep, in its\n"
    "folder, and keeps its record and its output in CASEFILE.sweep; a case\n"
    "is done when it has a done record of its words and its input files\n"
    "as they are now (for every command), so a case whose words or input\n"
    "files changed since it ran runs again",
    &kRunOptions, "run study.txt /jobs=8 /timeout=3600"};

}  // namespace sweep
