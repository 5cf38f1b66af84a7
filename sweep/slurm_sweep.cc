/*
 * Keeps a sweep's Slurm submissions on disk and works out from them where each case stands. Share
 * and job files are tab-separated lines under a first line that names their form, and one line
 * reader serves both. The state of a sweep starts from the cases' records; the job and share files
 * then give each case's newest submission, and squeue, then scontrol, are asked only where the
 * record does not answer for it. A case's place in its share file decides its array task, so that
 * order must be kept.
 */
#include "sweep/slurm_sweep.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/child.h"
#include "platform/platform.h"
#include "sweep/slurm_job.h"
#include "sweep/slurm_state.h"

namespace {

constexpr const char* kShareFirstLine = "ksweep share\t1";
constexpr const char* kJobFirstLine = "ksweep job\t1";

// The tab-separated fields of each line after the first, which must be
// first_line; false otherwise.
bool for_each_line(const std::string& text, const char* first_line,
                   const std::function<bool(const std::vector<std::string>&)>& take) {
  // Fields are split before they are unescaped, so a tab held in a value in escaped form does not
  // end its field. A line with n tabs gives n + 1 fields: 7, tab, tab, x gives "7", "" and "x".
  return for_each_line_after(text, first_line, [&](std::string_view line) {
    std::vector<std::string> fields;
    for (std::size_t tab; (tab = line.find('\t')) != std::string_view::npos; line.remove_prefix(tab + 1))
      fields.push_back(unescape_value(line.substr(0, tab)));
    fields.push_back(unescape_value(line));
    return take(fields);
  });
}

// A text of line breaks alone becomes empty, which run_scheduler_tool takes as no message at all.
std::string trimmed_message(const std::string& text) {
  std::string message = text;
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  return message;
}

// squeue and scontrol's words for an id that Slurm no longer knows.
bool forgotten(const std::string& error) { return error.find("Invalid job id specified") != std::string::npos; }

}  // namespace

std::string jobs_folder(const std::string& sweep_dir) { return sweep_dir + platform::kNativeSeparator + "jobs"; }

// Each index in subset must be valid in file.cases. The run id is not written, since parse_share
// makes it again from the words.
std::string share_text(const CaseFile& file, const std::vector<std::size_t>& subset) {
  std::string text = std::string(kShareFirstLine) + "\n";
  for (const std::size_t i : subset) {
    const Case& c = file.cases[i];
    const CaseFolder& folder = file.folders[c.folder];
    text += std::to_string(c.line) + "\t" + escape_value(folder.path) + "\t" + escape_value(folder.shown) + "\t" +
            escape_value(c.words) + "\n";
  }
  return text;
}

bool parse_share(const std::string& text, const std::string& case_file_path, CaseFile& share) {
  share = CaseFile{};
  share.path = case_file_path;
  std::unordered_map<std::string, std::size_t> folder_index;
  return for_each_line(text, kShareFirstLine, [&](const std::vector<std::string>& f) {
    if (f.size() != 4) return false;
    Case c;
    c.line = std::atoi(f[0].c_str());
    // The index offered is the place the folder would get if it is new; a known path keeps its
    // first index and its first shown name. Lines with the paths A, B, A get the folders 0, 1, 0.
    const auto [at, added] = folder_index.emplace(f[1], share.folders.size());
    if (added) share.folders.push_back(CaseFolder{f[1], f[2]});
    c.folder = at->second;
    c.words = f[3];
    c.runid = runid_of_words(split_words(c.words));
    share.cases.push_back(std::move(c));
    return true;
  });
}

std::string job_text(const SubmittedJob& job) {
  return std::string(kJobFirstLine) + "\n" + "job\t" + std::to_string(job.id) + "\n" + "tasks\t" +
         std::to_string(job.tasks) + "\n" + "submitted\t" + std::to_string(job.submitted) + "\n" + "share\t" +
         escape_value(job.share) + "\n";
}

bool parse_job(const std::string& text, SubmittedJob& job) {
  job = SubmittedJob{};
  const bool ok = for_each_line(text, kJobFirstLine, [&](const std::vector<std::string>& f) {
    if (f.size() != 2) return true;  // a later version's line
    if (f[0] == "job") job.id = std::atoll(f[1].c_str());
    else if (f[0] == "tasks") job.tasks = std::size_t(std::atoll(f[1].c_str()));
    else if (f[0] == "submitted") job.submitted = std::atoll(f[1].c_str());
    else if (f[0] == "share") job.share = f[1];
    return true;
  });
  // The submission time is not required: a job file without it parses with 0 and so sorts ahead of
  // the dated ones in read_jobs.
  return ok && job.id > 0 && job.tasks > 0 && !job.share.empty();
}

bool write_job(const std::string& sweep_dir, const SubmittedJob& job) {
  return write_aside(jobs_folder(sweep_dir) + platform::kNativeSeparator + std::to_string(job.id) + ".job",
                     job_text(job));
}

std::vector<SubmittedJob> read_jobs(const std::string& sweep_dir) {
  const std::string dir = jobs_folder(sweep_dir);
  std::vector<std::string> names;
  std::vector<SubmittedJob> jobs;
  if (!platform::list_directory(dir, names)) return jobs;
  for (const std::string& name : names) {
    // At least one character must stand before the ending: "1.job" has the five needed, ".job"
    // alone is passed over.
    if (name.size() < 5 || name.compare(name.size() - 4, 4, ".job") != 0) continue;
    std::string text;
    SubmittedJob job;
    // A job file that cannot be read or parsed is left out without a message, so it does not keep
    // the other jobs from being listed.
    if (platform::read_small_file(dir + platform::kNativeSeparator + name, text) && parse_job(text, job))
      jobs.push_back(job);
  }
  // read_sweep_state lets a later job replace an earlier one for the same case, so it depends on
  // this order. The id settles submissions made in the same second.
  std::sort(jobs.begin(), jobs.end(), [](const SubmittedJob& a, const SubmittedJob& b) {
    return std::pair(a.submitted, a.id) < std::pair(b.submitted, b.id);
  });
  return jobs;
}

bool run_scheduler_tool(const std::string& tool, const std::vector<std::string>& args, std::string& out,
                        std::string& error) {
  platform::Captured result;
  if (!platform::run_capture(tool, args, result)) {
    error = "Error: cannot run " + tool + ": " + std::strerror(errno);
    return false;
  }
  // Set before the status is looked at, so the caller has the tool's output even when the tool
  // fails.
  out = result.out;
  if (result.status == 0) return true;
  error = trimmed_message(result.err);
  if (error.empty()) error = "Error: " + tool + " ended with status " + std::to_string(result.status);
  return false;
}

bool read_max_array_size(std::size_t& size, std::string& error) {
  std::string out;
  if (!run_scheduler_tool("scontrol", {"show", "config"}, out, error)) return false;
  sweep::ClusterLimits limits;
  if (!sweep::parse_cluster_limits(out, limits)) {
    error = "Error: scontrol show config gives no MaxArraySize";
    return false;
  }
  size = limits.max_array_size;
  return true;
}

bool submit_job(const std::string& script, const std::vector<std::string>& words, long long& id, std::string& error) {
  std::vector<std::string> args{"--parsable"};
  args.insert(args.end(), words.begin(), words.end());
  // The script comes last because sbatch hands whatever follows it to the script as arguments
  // instead of reading it as options.
  args.push_back(script);
  std::string out;
  if (!run_scheduler_tool("sbatch", args, out, error)) return false;
  // "ID" or "ID;CLUSTER".
  id = std::atoll(out.c_str());
  // std::atoll stops at the first character that is no digit, so "123;east" gives 123, and an
  // answer without a leading number gives 0 and ends in the error below.
  if (id > 0) return true;
  error = "Error: sbatch gave no job id: " + trimmed_message(out);
  return false;
}

namespace {

// A case whose latest submission has not recorded it yet.
struct Awaited {
  std::size_t index = 0;  // in file.cases
  long long job = 0;
  std::size_t task = 0;
};

// The tasks of these jobs that squeue still lists; false with its message.
bool queued_tasks(const std::vector<long long>& jobs, std::map<std::pair<long long, std::size_t>, std::string>& states,
                  std::string& error) {
  std::string out;
  if (!run_scheduler_tool("squeue", sweep::squeue_arguments(jobs), out, error)) {
    // Every one of them ended long ago.
    return forgotten(error);
  }
  std::vector<sweep::TaskState> tasks;
  if (!sweep::parse_squeue(out, tasks)) {
    error = "Error: squeue gave lines of another form: " + trimmed_message(out);
    return false;
  }
  // The task number alone would not do as a key, as several jobs can each have a task 0.
  for (const sweep::TaskState& t : tasks) states[{t.job, t.task}] = t.state;
  return true;
}

// Slurm's state of each task of an ended job that it still knows.
std::map<std::size_t, std::string> ended_tasks(long long job) {
  std::map<std::size_t, std::string> states;
  std::string out, error;
  std::vector<sweep::TaskState> tasks;
  // When the tool fails or its answer cannot be read, the map stays empty and the message is
  // dropped. The task then counts as lost with no state of Slurm's to show.
  if (run_scheduler_tool("scontrol", sweep::show_job_arguments(job), out, error) && sweep::parse_show_job(out, tasks))
    for (const sweep::TaskState& t : tasks) states[t.task] = t.state;
  return states;
}

// Copies only what identifies the case. The start, exit status and reason of an earlier run stay
// behind, so they cannot pass for results of this submission.
Record scheduled_record(const Record& shown, Outcome outcome, long long job, const std::string& scheduler) {
  Record r;
  r.folder = shown.folder;
  r.runid = shown.runid;
  r.words = shown.words;
  r.line = shown.line;
  r.outcome = outcome;
  r.job = job;
  r.scheduler = scheduler;
  return r;
}

}  // namespace

bool read_sweep_state(const CaseFile& file, SweepState& state, std::string& error) {
  state.records = read_case_records(file);
  state.active.clear();
  const std::string dir = sweep_folder(file.path);
  // Where tools cannot be run and their output captured, no jobs are looked for and the records
  // stand as read.
  const std::vector<SubmittedJob> jobs = platform::kCaptureAvailable ? read_jobs(dir) : std::vector<SubmittedJob>{};
  if (jobs.empty()) return true;

  // The latest submission of each case, by its key and words.
  struct Submission {
    const SubmittedJob* job = nullptr;
    std::size_t task = 0;
  };
  // The words are part of the key, so a case whose words were edited after submission no longer
  // matches it. The pointers lead into jobs, which must stay unchanged while this map is in use.
  std::unordered_map<std::string, Submission> latest;
  for (const SubmittedJob& job : jobs) {
    std::string text;
    CaseFile share;
    if (!platform::read_small_file(jobs_folder(dir) + platform::kNativeSeparator + job.share, text) ||
        !parse_share(text, file.path, share))
      continue;
    // Here i is the case's place in the share file, not in the present case file; the task must be
    // derived from that place and from the share's own number of cases.
    for (std::size_t i = 0; i < share.cases.size(); ++i) {
      const Case& c = share.cases[i];
      // Jobs come oldest first, so plain assignment leaves the newest submission of each case.
      latest[case_key(share.folders[c.folder].shown, c.runid) + '\n' + c.words] =
          Submission{&job, sweep::task_of_case(share.cases.size(), job.tasks, i)};
    }
  }

  std::vector<Awaited> awaited;
  std::vector<long long> asked;
  for (std::size_t i = 0; i < file.cases.size(); ++i) {
    const Record& r = state.records[i];
    const auto at = latest.find(case_key(r.folder, r.runid) + '\n' + r.words);
    if (at == latest.end()) continue;
    const SubmittedJob& job = *at->second.job;
    // Recorded by its task, or run on this machine since (a whole second
    // later: the clock of the records counts seconds).
    if (r.outcome != Outcome::not_run && (r.job == job.id || (r.job == 0 && r.start > job.submitted))) continue;
    awaited.push_back(Awaited{i, job.id, at->second.task});
    // Several cases often wait for the same job, and squeue needs its id only once.
    if (std::find(asked.begin(), asked.end(), job.id) == asked.end()) asked.push_back(job.id);
  }
  if (awaited.empty()) return true;

  std::map<std::pair<long long, std::size_t>, std::string> queued;
  // If squeue no longer knows the jobs, this succeeds with an empty map, and the awaited cases go
  // on to the checks for ended tasks.
  if (!queued_tasks(asked, queued, error)) return false;
  // The map has one entry for each task, so a job with three listed tasks comes by three times and
  // is added once.
  for (const auto& [task, name] : queued)
    if (std::find(state.active.begin(), state.active.end(), task.first) == state.active.end())
      state.active.push_back(task.first);

  std::map<long long, std::map<std::size_t, std::string>> ended;
  for (const Awaited& a : awaited) {
    Record& r = state.records[a.index];
    if (const auto q = queued.find({a.job, a.task}); q != queued.end()) {
      r = scheduled_record(r, q->second == "PENDING" ? Outcome::pending : Outcome::running, a.job, q->second);
      continue;
    }
    // The task has ended: its record may have come since the records were
    // read.
    const Case& c = file.cases[a.index];
    // Without this second look, a task that finished between the reading of the records and the
    // squeue call would be shown as lost. The job and words must match, or an older record could
    // be taken for this one.
    Record again;
    if (read_record(dir, case_key(r.folder, r.runid), again) && again.job == a.job && again.words == c.words) {
      r = again;
      // The case may have moved within the file since it was submitted, so the line is taken from
      // the file as it is now.
      r.line = c.line;
      continue;
    }
    // The answer is kept even when it is empty, so scontrol runs at most once for each job,
    // however many of its cases are awaited.
    if (ended.find(a.job) == ended.end()) ended[a.job] = ended_tasks(a.job);
    const auto& states = ended[a.job];
    const auto s = states.find(a.task);
    r = scheduled_record(r, Outcome::lost, a.job, s == states.end() ? "" : s->second);
  }
  return true;
}
