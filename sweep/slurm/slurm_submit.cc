/*
 * Turns a choice of cases into one submitted job array. It asks the cluster for its array limit,
 * settles the number of tasks, builds the script text in memory, writes the share file, the script
 * and the claims if used, and runs sbatch last. The files must exist before sbatch is called, as
 * the tasks may start at once. A failure after the first write removes what this submission wrote
 * in the jobs folder.
 */
#include "sweep/slurm/slurm_submit.h"

#include <algorithm>
#include <cstdio>

#include "platform/platform.h"
#include "sweep/slurm/claim.h"
#include "sweep/file_text.h"
#include "sweep/paths.h"
#include "sweep/record.h"
#include "sweep/slurm/slurm_job.h"
#include "sweep/slurm/slurm_tools.h"
#include "sweep/slurm/task_choice.h"
#include "sweep/start_cases.h"

namespace sweep {

namespace {

// The tasks for cases when none are asked for, from the CPUs of the job's
// partition and the sbatch words.
bool chosen_task_count(const std::vector<std::string>& sbatch_words, std::size_t cases, std::size_t& tasks,
                       std::string* err) {
  std::string out, env_partition, env_cpus;
  std::vector<Partition> partitions;
  // Needs a working scontrol: if it fails, so does the submission, with no fallback to a fixed
  // count.
  if (!run_scheduler_tool("scontrol", show_partition_arguments(), out, err)) return false;
  if (!parse_partitions(out, partitions)) {
    *err = "Error: scontrol show partition gave lines of another form";
    return false;
  }
  platform::get_env("SBATCH_PARTITION", env_partition);
  platform::get_env("SBATCH_CPUS_PER_TASK", env_cpus);
  const JobRequest request = job_request(sbatch_words, env_partition, env_cpus);
  tasks = default_task_count(cases, offered_cpus(partitions, request), request);
  return true;
}

}  // namespace

bool submit_cases(const CaseFile& file, const std::vector<std::size_t>& cases, const Submission& submission,
                  SubmittedJob& submitted, std::string* err) {
  std::size_t max_array_size = 0;
  if (!read_max_array_size(max_array_size, err)) return false;
  std::size_t tasks = submission.tasks;
  // Zero means that no count was asked for; a count that was given skips the question to scontrol.
  if (tasks == 0 && !chosen_task_count(submission.words, cases.size(), tasks, err)) return false;
  JobScript job;
  // A chain's cases stand together in the share, each after its start
  // case, and are claimed whole by one task, also with /tasks=M.
  const std::vector<std::size_t> order = chain_order(file, cases);
  // Claiming is used when the count was chosen here, or when at least one case starts from another
  // one.
  job.claim = submission.tasks == 0 ||
              std::any_of(cases.begin(), cases.end(), [&](std::size_t i) { return file.cases[i].start != kNoStart; });
  // Sized from the number of cases, the wanted tasks and the cluster's limit; zero is refused
  // below, as the script would otherwise ask for the array 0-0.
  job.tasks = array_task_count(cases.size(), tasks, max_array_size);
  if (job.tasks == 0) {
    *err = "Error: the cluster takes no job arrays (MaxArraySize is 0)";
    return false;
  }
  job.case_file = submission.case_file;
  job.sweep_folder = sweep_folder(submission.case_file);
  job.ksweep = submission.ksweep;
  job.korva = submission.korva;
  job.limit = submission.limit;
  job.jobs = submission.run.jobs;
  job.task_words = submission.task_words;
  const std::string jobs_dir = jobs_folder(job.sweep_folder);
  // The names of this submission, before Slurm gives the job its id.
  const std::string stamp = std::to_string(platform::time_now()) + "-" + std::to_string(platform::process_id());
  const std::string script = in_dir(jobs_dir, stamp + ".sh");
  job.share_file = in_dir(jobs_dir, stamp + ".share");
  std::string text;
  // Done before any folder or file is made, so a refusal here leaves nothing to clean up.
  if (!job_script_text(job, text)) {
    *err = "Error: Slurm cannot name files in the sweep folder " + job.sweep_folder +
           " (it holds a backslash or a line break)";
    return false;
  }
  // May run after any of the steps below: removing a file that was never written just fails, and
  // the result is ignored. It reads job by reference, so share_file and claim must be set by then.
  auto forget = [&] {
    std::remove(script.c_str());
    std::remove(job.share_file.c_str());
    if (job.claim) remove_claims(claims_folder(job.share_file));
  };
  if (!make_sweep_folder(job.sweep_folder, err)) return false;
  // The steps run from left to right and stop at the first failure.
  if (!platform::make_directory(jobs_dir) || !write_aside(job.share_file, share_text(file, order)) ||
      !write_aside(script, text) || (job.claim && !start_claims(claims_folder(job.share_file)))) {
    forget();
    *err = "Error: cannot write the job script in " + jobs_dir;
    return false;
  }
  submitted = SubmittedJob{};
  // Taken before sbatch runs, so the recorded time is not later than the job's start.
  submitted.submitted = platform::time_now();
  submitted.tasks = job.tasks;
  // The bare file name, without the jobs folder.
  submitted.share = stamp + ".share";
  submitted.claimed = job.claim;
  if (!submit_job(script, submission.words, submitted.id, err)) {
    forget();
    return false;
  }
  return true;
}

}  // namespace sweep
