/*
 * Prepares an array job in the sweep's jobs folder and hands it to the scheduler. The array limit,
 * the number of tasks and the script's text are settled first, so a refusal there leaves no files.
 * The share, the script and, for a claiming job, the claims folder follow, and the scheduler is
 * called last; a failure from the jobs folder on cleans up through forget.
 */
#include "sweep/cluster/cluster_submit.h"

#include <algorithm>
#include <cstdio>

#include "platform/platform.h"
#include "sweep/cluster/claim.h"
#include "sweep/cluster/job_array.h"
#include "sweep/file_text.h"
#include "sweep/paths.h"
#include "sweep/record.h"
#include "sweep/start_cases.h"

namespace sweep {

bool submit_cases(Scheduler& scheduler, const CaseFile& file, const std::vector<std::size_t>& cases,
                  const Submission& submission, SubmittedJob& submitted, std::string* err) {
  std::size_t max_array_size = 0;
  if (!scheduler.array_limit(max_array_size, err)) return false;
  std::size_t tasks = submission.tasks;
  if (tasks == 0 && !scheduler.default_tasks(submission.words, cases.size(), tasks, err)) return false;
  JobScript job;
  // A chain's cases stand together in the share, each after its start
  // case, and are claimed whole by one task, also with /tasks=M.
  const std::vector<std::size_t> order = chain_order(file, cases);
  // Fixed blocks are cut by count alone and could part a chain between two tasks. One case with a
  // start case therefore turns claiming on for the whole array.
  job.claim = submission.tasks == 0 ||
              std::any_of(cases.begin(), cases.end(), [&](std::size_t i) { return file.cases[i].start != kNoStart; });
  job.tasks = array_task_count(cases.size(), tasks, max_array_size);
  if (job.tasks == 0) {
    *err = std::string("Error: the cluster takes no job arrays (") + scheduler.name() + " allows none)";
    return false;
  }
  job.case_file = submission.case_file;
  job.sweep_folder = sweep_folder(submission.case_file);
  job.ksweep = submission.ksweep;
  job.korva = submission.korva;
  job.limit = submission.limit;
  job.jobs = submission.run.jobs;
  job.task_words = submission.task_words;
  job.scheduler = scheduler.word();
  const std::string jobs_dir = jobs_folder(job.sweep_folder);
  // The names of this submission, before the scheduler gives the job its id.
  const std::string stamp = std::to_string(platform::time_now()) + "-" + std::to_string(platform::process_id());
  // With time 1000 and process 42 the files are 1000-42.sh and 1000-42.share. The claims folder
  // takes its name from the share file.
  const std::string script = in_dir(jobs_dir, stamp + ".sh");
  job.share_file = in_dir(jobs_dir, stamp + ".share");
  std::string text;
  if (!scheduler.job_script(job, text, err)) return false;
  // Also called when just some of the files were made: removing one that is not there does no
  // harm.
  auto forget = [&] {
    std::remove(script.c_str());
    std::remove(job.share_file.c_str());
    if (job.claim) remove_claims(claims_folder(job.share_file));
  };
  if (!make_sweep_folder(job.sweep_folder, err)) return false;
  // All of it must stand before the scheduler is called, since a task may start at once and cannot
  // claim a case without the claims folder.
  if (!platform::make_directory(jobs_dir) || !write_aside(job.share_file, share_text(file, order)) ||
      !write_aside(script, text) || (job.claim && !start_claims(claims_folder(job.share_file)))) {
    forget();
    *err = "Error: cannot write the job script in " + jobs_dir;
    return false;
  }
  submitted = SubmittedJob{};
  submitted.submitted = platform::time_now();
  submitted.tasks = job.tasks;
  // The file name alone, without the jobs folder's path.
  submitted.share = stamp + ".share";
  submitted.claimed = job.claim;
  submitted.scheduler = scheduler.word();
  if (!scheduler.submit(job, script, submission.words, submitted.id, err)) {
    forget();
    return false;
  }
  return true;
}

}  // namespace sweep
