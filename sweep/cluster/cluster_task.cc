#include "sweep/cluster/cluster_task.h"

#include <cstdio>

#include "platform/platform.h"
#include "sweep/backend.h"
#include "sweep/closing_tally.h"
#include "sweep/options.h"
#include "sweep/plan.h"
#include "sweep/progress.h"
#include "sweep/cluster/claim.h"
#include "sweep/cluster/job_array.h"
#include "sweep/cluster/job_files.h"
#include "sweep/cluster/scheduler.h"
#include "sweep/start_cases.h"
#include "sweep/sweep_stop.h"

namespace sweep {

namespace {

// The words the job script gives a task (job_array.h); the others are its
// four of its own.
constexpr OptionRule kOptions[] = {
    kTasksOption, defaulting(kJobsOption, 1), kGraceOption, kRetriesOption, kRetryWaitOption, kRetryOnOption,
    kHaltOption,
    {.name = "/korva", .form = ValueForm::text, .field = &Options::korva},
    {.name = "/claim", .form = ValueForm::flag, .field = &Options::claim},
    {.name = "/scheduler", .form = ValueForm::text, .field = &Options::scheduler},
};

constexpr const char* kSynopsis = "CASEFILE SHAREFILE JOBID TASKID /tasks=M /jobs=J /korva=KORVA /scheduler=WORD";

}  // namespace

CommandEnd run_cluster_task(const std::vector<std::string>& words) {
  Options options;
  std::string err;
  if (!parse_options(words, OptionTable{kOptions}, options, &err)) return refused(err);
  const std::vector<std::string>& w = options.words;
  const long long tasks = options.tasks.number;
  long long job = 0, task = 0;
  // A task of a job script written before the scheduler was named is
  // Slurm's.
  Scheduler* scheduler = scheduler_named(options.scheduler.given ? options.scheduler.text : "slurm");
  if (w.size() != 4 || tasks == 0 || !options.korva.given || !scheduler ||
      !whole_number_in(w[2], 1, 999999999999999999, job) || !whole_number_in(w[3], 0, tasks - 1, task))
    return refused(std::string("Error: usage: ksweep task ") + kSynopsis);
  std::string text;
  CaseFile share;
  // The submitted cases, then those of their chains that were not, which
  // they may start from.
  std::size_t submitted = 0;
  if (!platform::read_small_file(w[1], text) || !parse_share(text, w[0], share, &submitted))
    return refused("Error: cannot read the share file " + w[1]);
  Submission submission;
  RunSettings& settings = submission.run;
  // The task's block of the share: the cases it runs, or when it claims
  // them as it goes (the whole share, in the order claimed) the number it
  // may expect, which /halt=P% is taken of.
  const Share block = task_share(submitted, std::size_t(tasks), std::size_t(task));
  const Plan plan = options.claim.given ? plan_cases(submitted, {}, Keep::none)
                                        : plan_cases(submitted, {}, Keep::none, block.first, block.count);
  Claimer claimer{claims_folder(w[1]), std::size_t(task), submitted};
  bool claims_failed = false;
  std::size_t claimed = 0;
  std::size_t chain_next = 0, chain_end = 0;  // the rest of the chain claimed last
  if (options.claim.given) {
    claimer.ends = chain_ends(share, submitted);
    settings.take = [&](std::size_t& index) {
      if (chain_next < chain_end) {
        index = chain_next++;
        return true;
      }
      const Claim result = claim_next(claimer, index);
      claims_failed = result == Claim::failed;
      if (result != Claim::claimed) return false;
      chain_next = index + 1;
      chain_end = claimer.ends[index];
      claimed += chain_end - index;
      return true;
    };
  }
  // A case that a halved step adds goes after them all.
  settings.add_case = [&share](AddedCase&& added) { return append_case(share, std::move(added)); };
  const std::size_t before_added = share.cases.size();
  settings.sweep_dir = sweep_folder(w[0]);
  settings.jobs = unsigned(options.jobs.number);
  settings.job = job;
  settings.grace = double(options.grace.number);
  settings.retry = retry_policy(options);
  settings.halt = halt_rule(options);
  settings.file_cases = block.count;
  if (!records_writable(settings.sweep_dir, &err)) return refused(err);
  ClosingTally closing;
  closing.tally.total = plan.cases.size();
  ProgressDisplay display = progress_display(true);
  submission.korva = options.korva.text;
  Submitted ended;
  this_machine_backend().submit(share, plan.cases, submission,
                                {progress_observer(display, settings.sweep_dir), closing_observer(closing, share)}, ended,
                                &err);
  clear_progress(display);
  closing.tally.total = (options.claim.given ? claimed : plan.cases.size()) + share.cases.size() - before_added;
  const std::string message = claims_failed ? "Error: cannot claim a case in " + claimer.dir : "";
  // The halt's reason beside the share file too, for status to tell the
  // cases the task never reached.
  if (!ended.halted.empty()) {
    std::printf("%s\n", ended.halted.c_str());
    write_stop(task_stop_file(w[1], std::size_t(task)), ended.halted);
  }
  if (ended.interrupt) return CommandEnd{kExitNotAllDone, message, ended.interrupt};
  // The scheduler makes the task's error file before it starts: gone when
  // empty (and the message still to be told is its first line).
  std::string errors = scheduler->task_file(job, std::size_t(task), "err");
  if (message.empty()) drop_if_empty(settings.sweep_dir, errors);
  const bool all = all_done(closing) && !claims_failed;
  return CommandEnd{all ? kExitAllDone : kExitNotAllDone, message, 0};
}

}  // namespace sweep
