#include "sweep/cluster/case_states.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <unordered_map>

#include "platform/child.h"
#include "platform/platform.h"
#include "sweep/cluster/claim.h"
#include "sweep/cluster/job_array.h"
#include "sweep/cluster/job_files.h"
#include "sweep/current_record.h"
#include "sweep/paths.h"
#include "sweep/sweep_stop.h"

namespace sweep {

namespace {

// A case whose latest submission has not recorded it yet.
struct Awaited {
  std::size_t index = 0;  // in file.cases
  const SubmittedJob* job = nullptr;
  Scheduler* scheduler = nullptr;  // the job's
  std::size_t task = 0;
};

// The task of a case that no task claimed.
constexpr std::size_t kNoTask = std::size_t(-1);

// The state every ended task of a job shares (a cancel, a time limit), or
// none: what ended the job for a case no task claimed. A task that its
// halt rule stopped (its stop reason kept) is passed over.
std::string common_state(const std::map<std::size_t, std::string>& states, const std::vector<std::string>& stops) {
  std::string common;
  for (const auto& [task, state] : states) {
    if (task < stops.size() && !stops[task].empty()) continue;
    if (!common.empty() && state != common) return "";
    common = state;
  }
  return common;
}

// The reason each task of the job kept when its halt rule stopped it, or
// empty.
std::vector<std::string> task_stops(const std::string& dir, const SubmittedJob& job) {
  const std::string share_file = in_dir(jobs_folder(dir), job.share);
  std::vector<std::string> stops(job.tasks);
  for (std::size_t task = 0; task < job.tasks; ++task) stops[task] = read_stop(task_stop_file(share_file, task));
  return stops;
}

bool every_task_stopped(const std::vector<std::string>& stops) {
  return std::none_of(stops.begin(), stops.end(), [](const std::string& reason) { return reason.empty(); });
}

// A task as its scheduler names it, in a why: "Slurm task 81723_979".
std::string task_named(Scheduler& scheduler, long long job, std::size_t task) {
  return std::string(scheduler.name()) + " task " + scheduler.task_name(job, task);
}

// A case and its words as one text, the same for the case file's and a
// share file's copy of a case.
std::string submitted_key(const CaseFile& file, const Case& c) {
  return case_key(file, c) + '\n' + words_of(file, c);
}

}  // namespace

bool has_submitted_jobs(const CaseFile& file) {
  return platform::kCaptureAvailable && !read_jobs(sweep_folder(file.path)).empty();
}

bool read_sweep_state(const CaseFile& file, std::span<const CaseView> views, SubmittedCases& submitted,
                      std::vector<ActiveJob>* active, std::string* err) {
  submitted = SubmittedCases{};
  if (active) active->clear();
  const std::string dir = sweep_folder(file.path);
  const std::vector<SubmittedJob> jobs = platform::kCaptureAvailable ? read_jobs(dir) : std::vector<SubmittedJob>{};
  if (jobs.empty()) return true;

  // The latest submission of each case, by its key and words.
  struct Submission {
    const SubmittedJob* job = nullptr;
    Scheduler* scheduler = nullptr;
    std::size_t task = 0;
  };
  std::unordered_map<std::string, Submission> latest;
  for (const SubmittedJob& job : jobs) {
    // A job of a scheduler this ksweep does not know is passed over.
    Scheduler* scheduler = scheduler_named(job.scheduler);
    if (!scheduler) continue;
    std::string text;
    CaseFile share;
    const std::string share_file = in_dir(jobs_folder(dir), job.share);
    if (!platform::read_small_file(share_file, text) || !parse_share(text, file.path, share)) continue;
    const std::vector<std::uint32_t> claims =
        job.claimed ? read_claims(claims_folder(share_file), share.cases.size()) : std::vector<std::uint32_t>{};
    for (std::size_t i = 0; i < share.cases.size(); ++i) {
      const std::size_t task = !job.claimed              ? task_of_case(share.cases.size(), job.tasks, i)
                               : claims[i] == kUnclaimed ? kNoTask
                                                         : claims[i];
      latest[submitted_key(share, share.cases[i])] = Submission{&job, scheduler, task};
    }
  }

  std::vector<Awaited> awaited;
  std::map<Scheduler*, std::vector<long long>> asked;
  for (std::size_t i = 0; i < file.cases.size(); ++i) {
    const Record& r = views[i].record;
    const auto at = latest.find(submitted_key(file, file.cases[i]));
    if (at == latest.end()) continue;
    const SubmittedJob& job = *at->second.job;
    // Recorded by its task, or run on this machine since (a whole second
    // later: the submission is kept in whole seconds).
    const auto ran_since = [&job](const Record& record) {
      return record.outcome != Outcome::not_run &&
             (record.job == job.id || (record.job == 0 && record.start >= double(job.submitted + 1)));
    };
    if (ran_since(r)) continue;
    // A record whose inputs changed since no longer tells of its run, nor
    // of the job it ran in: its file does. Had that job run it, its task
    // may linger in the queue without the case waiting for it.
    if (Record raw; r.outcome == Outcome::changed && read_record(dir, case_key(file, file.cases[i]), raw) &&
                    ran_since(raw))
      continue;
    awaited.push_back(Awaited{i, &job, at->second.scheduler, at->second.task});
    std::vector<long long>& ids = asked[at->second.scheduler];
    if (std::find(ids.begin(), ids.end(), job.id) == ids.end()) ids.push_back(job.id);
  }
  if (awaited.empty()) return true;

  // One question to each scheduler, of all its jobs at once.
  std::map<Scheduler*, QueuedTasks> queued;
  std::map<Scheduler*, std::vector<long long>> busy;  // the jobs with tasks queued or running
  for (const auto& [scheduler, ids] : asked) {
    if (!scheduler->queued_tasks(ids, queued[scheduler], err)) return false;
    std::vector<long long>& jobs_busy = busy[scheduler];
    for (const auto& [task, state] : queued[scheduler]) {
      if (std::find(jobs_busy.begin(), jobs_busy.end(), task.first) != jobs_busy.end()) continue;
      jobs_busy.push_back(task.first);
      if (active) active->push_back(ActiveJob{scheduler, task.first});
    }
  }

  std::map<const SubmittedJob*, std::map<std::size_t, std::string>> ended;
  std::map<const SubmittedJob*, std::vector<std::string>> stops;
  for (const Awaited& a : awaited) {
    const Case& c = file.cases[a.index];
    submitted.cases.push_back(SubmittedCase{a.index, Record(), QueueState::none, ""});
    Record& r = submitted.cases.back().record;
    QueueState& queued_as = submitted.cases.back().queue;
    std::string& scheduler = submitted.cases.back().scheduler;
    const long long job = a.job->id;
    Scheduler& named = *a.scheduler;
    const std::vector<long long>& jobs_busy = busy[a.scheduler];
    const auto scheduled = [&](QueueState queue, const std::string& state) {
      r = case_record(file, c);
      queued_as = queue;
      r.job = job;
      scheduler = state;
    };
    const QueuedTasks& tasks = queued[a.scheduler];
    if (const auto q = tasks.find({job, a.task}); q != tasks.end()) {
      scheduled(q->second.pending ? QueueState::pending : QueueState::running, q->second.state);
      continue;
    }
    // A case no task has claimed yet waits while any task of its job is
    // queued or running.
    if (a.task == kNoTask && std::find(jobs_busy.begin(), jobs_busy.end(), job) != jobs_busy.end()) {
      scheduled(QueueState::pending, "");
      continue;
    }
    // The task has ended: its record may have come since the records were
    // read.
    Record again;
    if (read_record(dir, case_key(file, c), again) && again.job == job) {
      judge_record(file, c, again);
      r = std::move(again);
      continue;
    }
    // A task that its halt rule stopped (it keeps the reason once its last
    // case has ended) started none of its block after. Of tasks that claim
    // their cases, a stopped one claims no more: a case that none took was
    // reached by none when each of them stopped so.
    if (stops.find(a.job) == stops.end()) stops[a.job] = task_stops(dir, *a.job);
    const std::vector<std::string>& stop = stops[a.job];
    std::size_t stopped_task = a.task;
    if (a.job->claimed) stopped_task = a.task == kNoTask && every_task_stopped(stop) ? 0 : kNoTask;
    if (stopped_task < stop.size() && !stop[stopped_task].empty()) {
      scheduled(QueueState::none, "");
      r.why = task_named(named, job, stopped_task) + " stopped: " + stop[stopped_task];
      continue;
    }
    // A job that its scheduler tells nothing of leaves its cases lost with
    // no state, or cancelled when ksweep cancel ended it.
    std::string untold;
    if (ended.find(a.job) == ended.end()) named.ended_tasks(job, ended[a.job], &untold);
    const auto& states = ended[a.job];
    const auto s = states.find(a.task);
    scheduled(QueueState::lost, s != states.end() ? s->second : a.task == kNoTask ? common_state(states, stop) : "");
    if (scheduler.empty() && a.job->cancelled) scheduler = named.cancelled_state();
    if (a.task == kNoTask) {
      r.why = std::string("no task of ") + named.name() + " job " + std::to_string(job) +
              " took it before the job ended" + (scheduler.empty() ? "" : " (" + scheduler + ")");
      continue;
    }
    r.why = task_named(named, job, a.task) + (scheduler.empty() ? " ended" : ": " + scheduler) +
            ", no record written (its output: " + named.task_file(job, a.task, "out") + ")";
  }
  return true;
}

namespace {

bool read_states(const CaseFile& file, std::span<const CaseView> views, SubmittedCases& submitted, std::string* err) {
  return read_sweep_state(file, views, submitted, nullptr, err);
}

}  // namespace

const StateReader& cluster_states() {
  static const StateReader reader{has_submitted_jobs, read_states};
  return reader;
}

}  // namespace sweep
