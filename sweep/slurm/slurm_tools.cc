/*
 * Runs one Slurm tool per call, parses its output and fills the caller's number or map. Failures
 * of the tool arrive in err from the runner, and output that cannot be read gets a message written
 * here, so err must point to a string. The maps are added to, not cleared, which lets a caller
 * gather several jobs in one.
 */
#include "sweep/slurm/slurm_tools.h"

#include <cstdlib>

#include "platform/child.h"
#include "platform/platform.h"
#include "sweep/cluster/scheduler_tools.h"
#include "sweep/slurm/slurm_state.h"

namespace sweep {

namespace {

// squeue and scontrol's words for an id that Slurm no longer knows.
bool forgotten(const std::string& error) { return error.find("Invalid job id specified") != std::string::npos; }

}  // namespace

bool read_max_array_size(std::size_t& size, std::string* err) {
  std::string out;
  if (!run_scheduler_tool("scontrol", {"show", "config"}, out, err)) return false;
  ClusterLimits limits;
  if (!parse_cluster_limits(out, limits)) {
    *err = "Error: scontrol show config gives no MaxArraySize";
    return false;
  }
  size = limits.max_array_size;
  return true;
}

bool submit_job(const std::string& script, const std::vector<std::string>& words, long long& id, std::string* err) {
  std::vector<std::string> args{"--parsable"};
  args.insert(args.end(), words.begin(), words.end());
  // The script goes last, because sbatch hands any words after it to the script as arguments.
  args.push_back(script);
  std::string out;
  if (!run_scheduler_tool("sbatch", args, out, err)) return false;
  // "ID" or "ID;CLUSTER".
  id = std::atoll(out.c_str());
  // Reading stops at the first character that is no digit, so "423;main" gives 423. Text without a
  // number gives 0, which is no job id.
  if (id > 0) return true;
  *err = "Error: sbatch gave no job id: " + trimmed_message(out);
  return false;
}

bool queued_tasks(const std::vector<long long>& jobs, QueuedTasks& states, std::string* err) {
  std::string out;
  // A message that the id is unknown counts as success with nothing added: no task is queued any
  // more. The message stays in err, so only the return value tells success.
  if (!run_scheduler_tool("squeue", squeue_arguments(jobs), out, err)) {
    // Every one of them ended long ago.
    return forgotten(*err);
  }
  std::vector<TaskState> tasks;
  if (!parse_squeue(out, tasks)) {
    *err = "Error: squeue gave lines of another form: " + trimmed_message(out);
    return false;
  }
  // Only PENDING sets the flag; any other state squeue lists leaves it false.
  for (const TaskState& t : tasks) states[{t.job, t.task}] = QueuedTask{t.state, t.state == "PENDING"};
  return true;
}

bool ended_tasks(long long job, std::map<std::size_t, std::string>& states, std::string* err) {
  std::string out;
  std::vector<TaskState> tasks;
  // Unlike in queued_tasks, a forgotten job is a failure here, as there is no state to give.
  if (!run_scheduler_tool("scontrol", show_job_arguments(job), out, err)) return false;
  if (!parse_show_job(out, tasks)) {
    *err = "Error: scontrol gave lines of another form: " + trimmed_message(out);
    return false;
  }
  // If two records name the same task, the later one wins.
  for (const TaskState& t : tasks) states[t.task] = t.state;
  return true;
}

}  // namespace sweep
