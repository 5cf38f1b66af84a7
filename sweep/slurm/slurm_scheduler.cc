/*
 * Answers a scheduler's calls for Slurm, mostly by handing each to a function that runs one
 * command-line tool and parses its output. The object holds no data of its own, so job ids, script
 * text and states come in and go out through the arguments. A call that can fail returns false,
 * with the reason in err where a tool or a parser gave one.
 */
#include "sweep/slurm/slurm_scheduler.h"

#include "platform/platform.h"
#include "sweep/cluster/scheduler_tools.h"
#include "sweep/slurm/slurm_job.h"
#include "sweep/slurm/slurm_state.h"
#include "sweep/slurm/slurm_tools.h"
#include "sweep/slurm/task_choice.h"

namespace sweep {

namespace {

class Slurm : public Scheduler {
 public:
  const char* word() override { return "slurm"; }
  const char* name() override { return "Slurm"; }
  const char* submit_tool() override { return "sbatch"; }
  const char* tools() override { return "sbatch, squeue, scontrol, scancel"; }

  bool array_limit(std::size_t& most, std::string* err) override { return read_max_array_size(most, err); }

  // From the CPUs of the job's partition and the sbatch words.
  bool default_tasks(const std::vector<std::string>& words, std::size_t cases, std::size_t& tasks,
                     std::string* err) override {
    std::string out, env_partition, env_cpus;
    std::vector<Partition> partitions;
    if (!run_scheduler_tool("scontrol", show_partition_arguments(), out, err)) return false;
    if (!parse_partitions(out, partitions)) {
      *err = "Error: scontrol show partition gave lines of another form";
      return false;
    }
    // The results are not looked at, so an unset variable is no error here: job_request gets the
    // string beside the sbatch words.
    platform::get_env("SBATCH_PARTITION", env_partition);
    platform::get_env("SBATCH_CPUS_PER_TASK", env_cpus);
    const JobRequest request = job_request(words, env_partition, env_cpus);
    tasks = default_task_count(cases, offered_cpus(partitions, request), request);
    return true;
  }

  bool job_script(const JobScript& job, std::string& text, std::string* err) override {
    if (job_script_text(job, text)) return true;
    *err = "Error: Slurm cannot name files in the sweep folder " + job.sweep_folder +
           " (it holds a backslash or a line break)";
    return false;
  }

  bool submit(const JobScript&, const std::string& script, const std::vector<std::string>& words, long long& id,
              std::string* err) override {
    return submit_job(script, words, id, err);
  }

  bool queued_tasks(const std::vector<long long>& jobs, QueuedTasks& tasks, std::string* err) override {
    // The namespace must be named: a plain queued_tasks would find this member first and call
    // itself without end. The same holds for ended_tasks and lost_to_the_cluster below.
    return sweep::queued_tasks(jobs, tasks, err);
  }

  bool ended_tasks(long long job, std::map<std::size_t, std::string>& states, std::string* err) override {
    return sweep::ended_tasks(job, states, err);
  }

  const char* cancelled_state() override { return "CANCELLED"; }

  bool cancel(const std::vector<long long>& jobs, std::string* err) override {
    return run_scheduler_tool_on_jobs("scancel", jobs, err);
  }

  bool lost_to_the_cluster(const std::string& state) override { return sweep::lost_to_the_cluster(state); }

  std::string task_name(long long job, std::size_t task) override {
    return std::to_string(job) + "_" + std::to_string(task);
  }

  std::string task_file(long long job, std::size_t task, const char* stream) override {
    // Must agree with the output pattern slurm-%A_%a of the job script: job 435, task 2, stream
    // "out" gives slurm-435_2.out.
    return "slurm-" + task_name(job, task) + "." + stream;
  }
};

}  // namespace

Scheduler& slurm_scheduler() {
  // Built at the first call and kept until the program ends, so the reference stays valid for
  // callers that hold it.
  static Slurm slurm;
  return slurm;
}

}  // namespace sweep
