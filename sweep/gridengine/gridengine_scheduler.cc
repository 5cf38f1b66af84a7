#include "sweep/gridengine/gridengine_scheduler.h"

#include <limits>

#include "sweep/cluster/scheduler_tools.h"
#include "sweep/gridengine/gridengine_state.h"

namespace sweep {

std::string gridengine_script(const JobScript& job) {
  // The output goes where the script says rather than by qsub's -o, whose
  // path Grid Engine reads as [host:]path with $-words of its own.
  const std::string files = bash_quote(job.sweep_folder + "/gridengine-") + "\"$JOB_ID.$SGE_TASK_ID\"";
  std::string text = "#!/bin/sh\n";
  text += "# One task of the sweep: its share of the cases, run by the installation\n";
  text += "# that submitted them (the hosts see it at the same paths).\n";
  text += "exec >" + files + ".out 2>" + files + ".err\n";
  // Grid Engine warns the job before it ends it: SIGUSR2 (with -notify)
  // before the kill of a qdel or of h_rt, SIGUSR1 at s_rt (and, with
  // -notify, before a suspend). Either would end the task, which the job's
  // process group holds, and leave its cases' korva and engine, which run in
  // groups of their own, running on. The task takes no notice of them and
  // is told as by Slurm's cancel or time limit, with SIGTERM: it interrupts
  // its cases.
  std::string start = task_command_line(job, "\"$JOB_ID\"", "\"$((SGE_TASK_ID - 1))\"");
  start.pop_back();
  text += "(trap '' USR1 USR2; " + start + ") &\n";
  text += "task=$!\n";
  text += "trap 'kill -TERM $task' USR1 USR2\n";
  // Until the task has ended: a wait that the trap broke off waits again.
  text += "wait $task; status=$?\n";
  text += "while kill -0 $task 2>/dev/null; do wait $task; status=$?; done\n";
  text += "exit $status\n";
  return text;
}

std::vector<std::string> gridengine_qsub_words(const JobScript& job) {
  // -V: the tasks see the submitting environment, as Slurm's do; -notify:
  // a qdel warns them first.
  std::vector<std::string> words{"-terse", "-t", "1-" + std::to_string(job.tasks), "-N", job_name_of(job.case_file),
                                 "-o", "/dev/null", "-e", "/dev/null", "-V", "-notify"};
  if (job.limit > 0) {
    words.push_back("-tc");
    words.push_back(std::to_string(job.limit));
  }
  return words;
}

namespace {

class GridEngine : public Scheduler {
 public:
  const char* word() override { return "gridengine"; }
  const char* name() override { return "Grid Engine"; }
  const char* submit_tool() override { return "qsub"; }
  const char* tools() override { return "qsub, qstat, qconf, qdel"; }

  bool array_limit(std::size_t& most, std::string* err) override {
    std::string out;
    if (!run_scheduler_tool("qconf", {"-sconf"}, out, err)) return false;
    if (!parse_max_aj_tasks(out, most)) {
      *err = "Error: qconf -sconf gives no max_aj_tasks";
      return false;
    }
    if (most == 0) most = std::numeric_limits<std::size_t>::max();
    return true;
  }

  bool default_tasks(const std::vector<std::string>& words, std::size_t cases, std::size_t& tasks,
                     std::string* err) override {
    std::string out;
    std::vector<ClusterQueue> queues;
    if (!run_scheduler_tool("qstat", queue_summary_arguments(), out, err)) return false;
    if (!parse_queue_summary(out, queues)) {
      *err = "Error: qstat -g c gave an answer of another form: " + trimmed_message(out);
      return false;
    }
    const QueueRequest request = queue_request(words);
    const std::size_t at_once = offered_slots(queues, request) / request.slots_per_task;
    tasks = at_once == 0 ? 1 : at_once < cases ? at_once : cases;
    return true;
  }

  bool job_script(const JobScript& job, std::string& text, std::string*) override {
    text = gridengine_script(job);
    return true;
  }

  bool submit(const JobScript& job, const std::string& script, const std::vector<std::string>& words, long long& id,
              std::string* err) override {
    std::vector<std::string> args = gridengine_qsub_words(job);
    args.insert(args.end(), words.begin(), words.end());
    args.push_back(script);
    std::string out;
    if (!run_scheduler_tool("qsub", args, out, err)) return false;
    id = submitted_job_id(out);
    if (id > 0) return true;
    *err = "Error: qsub gave no job id: " + trimmed_message(out);
    return false;
  }

  bool queued_tasks(const std::vector<long long>& jobs, QueuedTasks& tasks, std::string* err) override {
    std::string out;
    if (!run_scheduler_tool("qstat", qstat_arguments(), out, err)) return false;
    std::vector<GridTask> listed;
    if (!parse_qstat_tasks(out, listed)) {
      *err = "Error: qstat -xml gave an answer of another form: " + trimmed_message(out);
      return false;
    }
    for (const GridTask& t : listed) {
      bool ours = false;
      for (const long long job : jobs) ours = ours || job == t.job;
      if (ours && t.task > 0) tasks[{t.job, t.task - 1}] = QueuedTask{t.state, t.pending};
    }
    return true;
  }

  // Without its accounting Grid Engine keeps nothing of an ended job.
  bool ended_tasks(long long, std::map<std::size_t, std::string>&, std::string*) override { return true; }

  const char* cancelled_state() override { return "deleted"; }

  bool cancel(const std::vector<long long>& jobs, std::string* err) override {
    return run_scheduler_tool_on_jobs("qdel", jobs, err);
  }

  // An ended task's state is never known, so a lost case is taken for the
  // cluster's loss unless ksweep cancel ended its job.
  bool lost_to_the_cluster(const std::string& state) override { return state.empty(); }

  std::string task_name(long long job, std::size_t task) override {
    return std::to_string(job) + "." + std::to_string(task + 1);
  }

  std::string task_file(long long job, std::size_t task, const char* stream) override {
    return "gridengine-" + task_name(job, task) + "." + stream;
  }
};

}  // namespace

Scheduler& gridengine_scheduler() {
  static GridEngine grid_engine;
  return grid_engine;
}

}  // namespace sweep
