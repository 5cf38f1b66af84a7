/*
 * Turns a sweep's cases into job arrays of a scheduler and follows them to their end. A submission
 * goes through submit_array, which hands the cases over and then writes the job file. When the
 * caller waits, wait_for_cases polls the case views once a second until no case is pending or
 * running, and cases the cluster lost go round again as a smaller array. Cancelling starts from
 * the job files instead, so it reaches jobs of other schedulers than the one this object submits
 * to. One map for the whole process holds the back ends.
 */
#include "sweep/cluster/cluster_backend.h"

#include <chrono>
#include <map>
#include <thread>

#include "platform/child.h"
#include "sweep/cluster/case_states.h"
#include "sweep/cluster/cluster_submit.h"
#include "sweep/cluster/cluster_task.h"
#include "sweep/cluster/job_files.h"
#include "sweep/paths.h"

namespace sweep {

namespace {

// Until every submitted case is recorded or lost, its end and the progress
// told to the observers; false with the message in err. views then holds
// every case's.
bool wait_for_cases(const CaseFile& file, const std::vector<std::size_t>& cases, double started,
                    const RunObservers& observers, std::vector<CaseView>& views, std::string* err) {
  // Indexed by the case's place in file.cases, not in cases. It keeps a case's end from being told
  // again at each poll. Each call starts with a fresh vector, so a case told as lost in one round
  // is told again when its resubmission ends.
  std::vector<char> told(file.cases.size(), 0);
  for (;;) {
    if (!read_case_views(file, ViewSettings{&cluster_states()}, views, err)) return false;
    RunProgress progress;
    progress.tally.total = cases.size();
    progress.started = started;
    for (const std::size_t i : cases) {
      const QueueState queue = views[i].queue;
      // A pending case counts neither as running nor as finished: of 10 cases with 3 pending and 2
      // running, finished is 5. A lost case falls through to the finished ones, and without that
      // the loop would never end.
      if (queue == QueueState::pending) continue;
      if (queue == QueueState::running) {
        ++progress.running;
        continue;
      }
      ++progress.finished;
      count(progress.tally, views[i].record.outcome, queue);
      if (!told[i]) tell_ended(observers, i, views[i], true);
      told[i] = 1;
    }
    // Tested before the tick and the sleep, so the last poll returns at once. With no cases, 0
    // equals 0 and the first poll ends the wait.
    if (progress.finished == progress.tally.total) return true;
    tell_tick(observers, progress, [&] { return views; });
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
}

// Submits these cases as one job array and records the job; false with the
// message in err.
bool submit_array(Scheduler& scheduler, const CaseFile& file, const Submission& submission,
                  const std::vector<std::size_t>& cases, const RunObservers& observers, std::string* err) {
  SubmittedJob job;
  if (!submit_cases(scheduler, file, cases, submission, job, err)) return false;
  tell_line(observers, "Submitted job " + std::to_string(job.id) + ": " + std::to_string(cases.size()) +
                           " cases in " + std::to_string(job.tasks) + " tasks");
  const std::string sweep_dir = sweep_folder(submission.case_file);
  // The job file is named by the id, so it can be written only after the scheduler has taken the
  // job. If writing fails the job is already submitted, and the message carries its id.
  if (write_job(sweep_dir, job)) return true;
  *err = "Error: cannot record job " + std::to_string(job.id) + " in " + jobs_folder(sweep_dir);
  return false;
}

class Cluster : public Backend {
 public:
  explicit Cluster(Scheduler& scheduler) : scheduler_(scheduler) {}

  bool usable(const std::string& command, std::string* err) override {
    if (platform::kCaptureAvailable) return true;
    // Whichever the scheduler: none can be asked.
    std::string clients;
    for (Scheduler* s : schedulers())
      clients += std::string(clients.empty() ? "" : " or ") + s->name() + " (" + s->tools() + ")";
    *err = "Error: ksweep " + command + " needs the client of " + clients + ", which this build of ksweep cannot use";
    return false;
  }

  bool submit(const CaseFile& file, const std::vector<std::size_t>& cases, const Submission& submission,
              const RunObservers& observers, Submitted& submitted, std::string* err) override {
    if (!submit_array(scheduler_, file, submission, cases, observers, err)) return false;
    if (!submission.wait) return true;
    // The cases that the cluster lost go again, as an array of just those,
    // as far as the retries allow.
    std::vector<std::size_t> round_cases = cases;
    // round numbers the resubmission that would come next, starting at 1. Each wait covers only
    // the cases sent last: if 4 of 100 are lost, the second wait has a total of 4. The views are
    // still read for the whole file, so submitted.states ends up with the results of every round.
    for (std::size_t round = 1;; ++round) {
      if (!wait_for_cases(file, round_cases, submission.started, observers, submitted.states, err)) return false;
      std::vector<std::size_t> lost;
      for (const std::size_t i : round_cases) {
        const CaseView& v = submitted.states[i];
        // Being lost is not enough: the scheduler's own word for the end decides whether the
        // cluster was to blame. A case lost for another cause, such as a cancel, stays lost and
        // starts no new round.
        if (v.queue == QueueState::lost && lost_runs_again(v.scheduler)) lost.push_back(i);
      }
      const RetryPolicy& retry = submission.run.retry;
      // True means that the waiting is over, not that each case succeeded. Cases may still be lost
      // here once the retries are used up, and the caller finds them in submitted.states.
      if (lost.empty() || !runs_again_lost(retry, round)) return true;
      tell_line(observers, std::to_string(lost.size()) + (lost.size() == 1 ? " case" : " cases") +
                               " lost, submitted again (retry " + std::to_string(round) + " of " +
                               std::to_string(retry.retries) + ")");
      if (!submit_array(scheduler_, file, submission, lost, observers, err)) return false;
      round_cases = lost;
    }
  }

  const StateReader* states() override { return &cluster_states(); }

  bool cancel(const CaseFile& file, std::string& said, std::string* err) override {
    std::vector<CaseView> views;
    SubmittedCases submitted;
    std::vector<ActiveJob> active;
    if (!read_case_views(file, ViewSettings{}, views, err) ||
        !read_sweep_state(file, views, submitted, &active, err))
      return false;
    if (active.empty()) {
      said = "No job of this sweep is queued or running\n";
      return true;
    }
    // A sweep may have jobs of several schedulers, so the ids are grouped and each scheduler gets
    // one cancel call with its own.
    std::map<Scheduler*, std::vector<long long>> by_scheduler;
    for (const ActiveJob& job : active) by_scheduler[job.scheduler].push_back(job.id);
    // Kept in their job files first: a scheduler that forgets an ended
    // job still leaves its cases lost as cancelled, not run again.
    const std::string sweep_dir = sweep_folder(file.path);
    for (SubmittedJob& job : read_jobs(sweep_dir)) {
      for (const ActiveJob& a : active)
        if (a.id == job.id && job.scheduler == a.scheduler->word()) job.cancelled = true;
      if (job.cancelled) write_job(sweep_dir, job);
    }
    said.clear();
    for (const auto& [scheduler, ids] : by_scheduler) {
      // The first scheduler that refuses ends the cancel; said then names just the jobs of those
      // handled before it.
      if (!scheduler->cancel(ids, err)) return false;
      for (const long long id : ids) said += "Cancelled job " + std::to_string(id) + "\n";
    }
    return true;
  }

  bool lost_runs_again(const std::string& word) override { return scheduler_.lost_to_the_cluster(word); }

  CommandEnd run_task(const std::vector<std::string>& words) override { return run_cluster_task(words); }

 private:
  // Not owned, and it must outlive the static map in cluster_backend. It serves for submitting and
  // for judging a lost case; states and cancel go by the schedulers of the recorded jobs.
  Scheduler& scheduler_;
};

}  // namespace

Backend& cluster_backend(Scheduler& scheduler) {
  // try_emplace builds a Cluster only at the first call for a scheduler. Map nodes stay where they
  // are when others are added, so references returned earlier remain valid.
  static std::map<Scheduler*, Cluster> backends;
  return backends.try_emplace(&scheduler, scheduler).first->second;
}

bool choose_scheduler(const std::string& named, Scheduler*& scheduler, std::string* err) {
  std::string words;
  for (Scheduler* s : schedulers()) words += std::string(words.empty() ? "" : "|") + s->word();
  // A named scheduler is taken without looking at PATH, so a missing tool shows up only when it is
  // run. An unknown word leaves scheduler null.
  if (!named.empty()) {
    scheduler = scheduler_named(named);
    if (scheduler) return true;
    *err = "Error: /scheduler needs one of " + words + ": /scheduler=" + named;
    return false;
  }
  std::vector<Scheduler*> present;
  std::string all, found;
  for (Scheduler* s : schedulers()) {
    all += std::string(all.empty() ? "" : " or ") + s->submit_tool();
    if (platform::search_path(s->submit_tool()).empty()) continue;
    present.push_back(s);
    found += std::string(found.empty() ? "" : " and ") + s->submit_tool();
  }
  if (present.size() == 1) {
    scheduler = present[0];
    return true;
  }
  *err = present.empty() ? "Error: ksweep submit finds no scheduler's client on PATH (" + all + ")"
                         : "Error: " + found + " are both on PATH: choose the scheduler with /scheduler=" + words;
  return false;
}

}  // namespace sweep
