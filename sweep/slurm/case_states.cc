#include "sweep/slurm/case_states.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <unordered_map>

#include "platform/child.h"
#include "platform/platform.h"
#include "sweep/slurm/claim.h"
#include "sweep/current_record.h"
#include "sweep/paths.h"
#include "sweep/slurm/slurm_files.h"
#include "sweep/slurm/slurm_job.h"
#include "sweep/slurm/slurm_tools.h"
#include "sweep/sweep_stop.h"

namespace sweep {

namespace {

// A case whose latest submission has not recorded it yet.
struct Awaited {
  std::size_t index = 0;  // in file.cases
  const SubmittedJob* job = nullptr;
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

// The why of a case that the halt rule of a task stopped before it: the
// task (the others may have gone on) and the rule's reason.
std::string stopped_in_task(const std::string& reason, long long job, std::size_t task) {
  return "Slurm task " + std::to_string(job) + "_" + std::to_string(task) + " stopped: " + reason;
}

// A case and its words as one text, the same for the case file's and a
// share file's copy of a case.
std::string submitted_key(const CaseFile& file, const Case& c) {
  return case_key(file, c) + '\n' + c.words;
}

}  // namespace

bool has_submitted_jobs(const CaseFile& file) {
  return platform::kCaptureAvailable && !read_jobs(sweep_folder(file.path)).empty();
}

bool read_sweep_state(const CaseFile& file, std::span<const CaseView> views, SubmittedCases& submitted,
                      std::string* err) {
  submitted = SubmittedCases{};
  const std::string dir = sweep_folder(file.path);
  const std::vector<SubmittedJob> jobs = platform::kCaptureAvailable ? read_jobs(dir) : std::vector<SubmittedJob>{};
  if (jobs.empty()) return true;

  // The latest submission of each case, by its key and words.
  struct Submission {
    const SubmittedJob* job = nullptr;
    std::size_t task = 0;
  };
  std::unordered_map<std::string, Submission> latest;
  for (const SubmittedJob& job : jobs) {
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
      latest[submitted_key(share, share.cases[i])] = Submission{&job, task};
    }
  }

  std::vector<Awaited> awaited;
  std::vector<long long> asked;
  for (std::size_t i = 0; i < file.cases.size(); ++i) {
    const Record& r = views[i].record;
    const auto at = latest.find(submitted_key(file, file.cases[i]));
    if (at == latest.end()) continue;
    const SubmittedJob& job = *at->second.job;
    // Recorded by its task, or run on this machine since (a whole second
    // later: the submission is kept in whole seconds).
    if (r.outcome != Outcome::not_run && (r.job == job.id || (r.job == 0 && r.start >= double(job.submitted + 1))))
      continue;
    awaited.push_back(Awaited{i, &job, at->second.task});
    if (std::find(asked.begin(), asked.end(), job.id) == asked.end()) asked.push_back(job.id);
  }
  if (awaited.empty()) return true;

  QueuedTasks queued;
  if (!queued_tasks(asked, queued, err)) return false;
  std::vector<long long>& active = submitted.active;
  for (const auto& [task, name] : queued)
    if (std::find(active.begin(), active.end(), task.first) == active.end()) active.push_back(task.first);

  std::map<long long, std::map<std::size_t, std::string>> ended;
  std::map<long long, std::vector<std::string>> stops;
  for (const Awaited& a : awaited) {
    const Case& c = file.cases[a.index];
    submitted.cases.push_back(SubmittedCase{a.index, Record(), ""});
    Record& r = submitted.cases.back().record;
    std::string& scheduler = submitted.cases.back().scheduler;
    const long long job = a.job->id;
    const auto scheduled = [&](QueueState queue, const std::string& state) {
      r = case_record(file, c);
      r.queue = queue;
      r.job = job;
      scheduler = state;
    };
    if (const auto q = queued.find({job, a.task}); q != queued.end()) {
      scheduled(q->second == "PENDING" ? QueueState::pending : QueueState::running, q->second);
      continue;
    }
    // A case no task has claimed yet waits while any task of its job is
    // queued or running.
    if (a.task == kNoTask && std::find(active.begin(), active.end(), job) != active.end()) {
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
    if (stops.find(job) == stops.end()) stops[job] = task_stops(dir, *a.job);
    const std::vector<std::string>& stop = stops[job];
    std::size_t stopped_task = a.task;
    if (a.job->claimed) stopped_task = a.task == kNoTask && every_task_stopped(stop) ? 0 : kNoTask;
    if (stopped_task < stop.size() && !stop[stopped_task].empty()) {
      scheduled(QueueState::none, "");
      r.why = stopped_in_task(stop[stopped_task], job, stopped_task);
      continue;
    }
    // A job that Slurm tells nothing of leaves its cases lost with no state.
    std::string untold;
    if (ended.find(job) == ended.end()) ended_tasks(job, ended[job], &untold);
    const auto& states = ended[job];
    const auto s = states.find(a.task);
    scheduled(QueueState::lost, s != states.end() ? s->second : a.task == kNoTask ? common_state(states, stop) : "");
    if (a.task == kNoTask) {
      r.why = "no task of Slurm job " + std::to_string(job) + " took it before the job ended" +
              (scheduler.empty() ? "" : " (" + scheduler + ")");
      continue;
    }
    const std::string task = std::to_string(job) + "_" + std::to_string(a.task);
    r.why = "Slurm task " + task + (scheduler.empty() ? " ended" : ": " + scheduler) +
            ", no record written (its output: slurm-" + task + ".out)";
  }
  return true;
}

const StateReader& slurm_states() {
  static const StateReader reader{has_submitted_jobs, read_sweep_state};
  return reader;
}

}  // namespace sweep
