/*
 * Runs a sweep's cases as Slurm job arrays: submits them, can wait for their ends, sends lost ones
 * again and cancels jobs. The class keeps no state of its own; what links its calls is the job
 * record that submit_array writes to the sweep's folder. The state reader finds submitted cases
 * through that record, so it must be written before any wait: a case without it would not show as
 * pending and would count as finished.
 */
#include "sweep/slurm/slurm_backend.h"

#include <chrono>
#include <thread>

#include "platform/child.h"
#include "sweep/slurm/case_states.h"
#include "sweep/slurm/slurm_files.h"
#include "sweep/slurm/slurm_state.h"
#include "sweep/slurm/slurm_submit.h"
#include "sweep/slurm/slurm_task.h"
#include "sweep/slurm/slurm_tools.h"

namespace sweep {

namespace {


// Until every submitted case is recorded or lost, its end and the progress
// told to the observers; false with the message in err. views then holds
// every case's.
bool wait_for_cases(const CaseFile& file, const std::vector<std::size_t>& cases, double started,
                    const RunObservers& observers, std::vector<CaseView>& views, std::string* err) {
  // Indexed like file.cases, since cases may be only some of them. The flags last for one call, so
  // a case lost and submitted again has its new end told in the next round.
  std::vector<char> told(file.cases.size(), 0);
  for (;;) {
    if (!read_case_views(file, ViewSettings{&slurm_states()}, views, err)) return false;
    // Counted afresh on each pass, because every pass goes over the ended cases again; a tally
    // kept between passes would count them twice.
    RunProgress progress;
    progress.tally.total = cases.size();
    progress.started = started;
    for (const std::size_t i : cases) {
      const Record& r = views[i].record;
      // Pending cases are in neither count; whatever is neither pending nor running counts as
      // finished, lost cases included.
      if (r.queue == QueueState::pending) continue;
      if (r.queue == QueueState::running) {
        ++progress.running;
        continue;
      }
      ++progress.finished;
      count(progress.tally, r.outcome, r.queue);
      if (!told[i]) tell_ended(observers, i, views[i], true);
      told[i] = 1;
    }
    // Comes before the pause, so an empty list of cases returns after one read, and the last pass
    // tells no tick.
    if (progress.finished == progress.tally.total) return true;
    // Holds views by reference and copies them only when an observer asks.
    tell_tick(observers, progress, [&] { return views; });
    // Spaces out the reads, each of which may ask Slurm.
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
}

// Submits these cases as one job array and records the job; false with the
// message in err.
bool submit_array(const CaseFile& file, const Submission& submission, const std::vector<std::size_t>& cases,
                  const RunObservers& observers, std::string* err) {
  SubmittedJob job;
  if (!submit_cases(file, cases, submission, job, err)) return false;
  // Told before the job is recorded, so the user has its id even when write_job fails. The false
  // returned then does not mean that Slurm refused the job.
  tell_line(observers, "Submitted job " + std::to_string(job.id) + ": " + std::to_string(cases.size()) +
                           " cases in " + std::to_string(job.tasks) + " tasks");
  const std::string sweep_dir = sweep_folder(submission.case_file);
  if (write_job(sweep_dir, job)) return true;
  *err = "Error: cannot record job " + std::to_string(job.id) + " in " + jobs_folder(sweep_dir);
  return false;
}

class Slurm : public Backend {
 public:
  bool usable(const std::string& command, std::string* err) override {
    if (platform::kCaptureAvailable) return true;
    *err = "Error: ksweep " + command +
           " needs a Slurm client (sbatch, squeue, scontrol, scancel), which this build of ksweep cannot use";
    return false;
  }

  bool submit(const CaseFile& file, const std::vector<std::size_t>& cases, const Submission& submission,
              const RunObservers& observers, Submitted& submitted, std::string* err) override {
    if (!submit_array(file, submission, cases, observers, err)) return false;
    // Without a wait, submitted is left as the caller gave it.
    if (!submission.wait) return true;
    // The cases that the cluster lost go again, as an array of just those,
    // as far as the retries allow.
    std::vector<std::size_t> round_cases = cases;
    // round is also the number of the retry that would follow it. If 3 of 100 cases are lost in
    // round 1, they go out as retry 1, and round 2 waits for those 3 with a tally total of 3.
    for (std::size_t round = 1;; ++round) {
      if (!wait_for_cases(file, round_cases, submission.started, observers, submitted.states, err)) return false;
      std::vector<std::size_t> lost;
      for (const std::size_t i : round_cases) {
        const CaseView& v = submitted.states[i];
        // Being lost is not enough: Slurm's word for the end decides whether the case may go
        // again.
        if (v.record.queue == QueueState::lost && lost_runs_again(v.scheduler)) lost.push_back(i);
      }
      const RetryPolicy& retry = submission.run.retry;
      // True means that the waiting is over, not that every case succeeded; cases still lost are
      // seen in submitted.states.
      if (lost.empty() || !runs_again_lost(retry, round)) return true;
      tell_line(observers, std::to_string(lost.size()) + (lost.size() == 1 ? " case" : " cases") +
                               " lost, submitted again (retry " + std::to_string(round) + " of " +
                               std::to_string(retry.retries) + ")");
      if (!submit_array(file, submission, lost, observers, err)) return false;
      round_cases = lost;
    }
  }

  const StateReader* states() override { return &slurm_states(); }

  bool cancel(const CaseFile& file, std::string& said, std::string* err) override {
    std::vector<CaseView> views;
    SubmittedCases submitted;
    // The state reader is called directly because the list of active jobs is needed, not just the
    // views.
    if (!read_case_views(file, ViewSettings{}, views, err) || !read_sweep_state(file, views, submitted, err))
      return false;
    const std::vector<long long>& active = submitted.active;
    // Returns before scancel would be run with no job ids. Finding nothing to cancel counts as
    // success.
    if (active.empty()) {
      said = "No job of this sweep is queued or running\n";
      return true;
    }
    std::vector<std::string> ids;
    for (const long long id : active) ids.push_back(std::to_string(id));
    std::string out;
    if (!run_scheduler_tool("scancel", ids, out, err)) return false;
    // Written only once scancel has succeeded, so no job is reported as cancelled after a failure.
    said.clear();
    for (const std::string& id : ids) said += "Cancelled job " + id + "\n";
    return true;
  }

  bool lost_runs_again(const std::string& word) override { return lost_to_the_cluster(word); }

  CommandEnd run_task(const std::vector<std::string>& words) override { return run_slurm_task(words); }
};

}  // namespace

// Made on the first call and shared by all callers, so the reference stays valid until the program
// exits.
Backend& slurm_backend() {
  static Slurm slurm;
  return slurm;
}

}  // namespace sweep
