// A cluster's scheduler as the cluster back end (cluster_backend.h) uses it:
// what it takes a job array by, and what it says of its tasks. Everything
// else of a submission (the share file, the claims, the tasks' runs, the
// states of the cases, the wait and the resubmission of lost cases) is the
// same for every scheduler. A scheduler is one folder implementing this
// interface (sweep/slurm/, sweep/gridengine/), named in schedulers.cc.
#pragma once

#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "sweep/cluster/job_array.h"

namespace sweep {

// A task still queued or running: the scheduler's word for its state, and
// whether it waits.
struct QueuedTask {
  std::string state;
  bool pending = false;
};
using QueuedTasks = std::map<std::pair<long long, std::size_t>, QueuedTask>;  // by job and task (from 0)

class Scheduler {
 public:
  virtual ~Scheduler() = default;
  // The word of /scheduler= and of the job files ("slurm"), the name in
  // messages ("Slurm"), and the tool whose presence on PATH says its
  // clients are there ("sbatch").
  virtual const char* word() = 0;
  virtual const char* name() = 0;
  virtual const char* submit_tool() = 0;
  // Its client tools, for the message of a build that cannot run them.
  virtual const char* tools() = 0;

  // The most tasks one array may have; false with the message.
  virtual bool array_limit(std::size_t& most, std::string* err) = 0;
  // The tasks for cases when none are asked for: as many as the slots or
  // CPUs the job may use at once run, given the words passed on to the
  // scheduler; false with the message.
  virtual bool default_tasks(const std::vector<std::string>& words, std::size_t cases, std::size_t& tasks,
                             std::string* err) = 0;
  // The text of the job script; false with the message when the
  // scheduler cannot be given the job.
  virtual bool job_script(const JobScript& job, std::string& text, std::string* err) = 0;
  // Submits the script as the job array, with the words passed on: the
  // new job's id; false with the scheduler's message.
  virtual bool submit(const JobScript& job, const std::string& script, const std::vector<std::string>& words,
                      long long& id, std::string* err) = 0;
  // The tasks of these jobs still queued or running; false with the
  // message.
  virtual bool queued_tasks(const std::vector<long long>& jobs, QueuedTasks& tasks, std::string* err) = 0;
  // Its word for the state of each ended task of a job that it still
  // knows (none when it keeps nothing of ended jobs); false with its
  // message when it tells none.
  virtual bool ended_tasks(long long job, std::map<std::size_t, std::string>& states, std::string* err) = 0;
  // Its word for a task that ksweep cancel ended, for a cancelled job's
  // tasks it tells nothing of.
  virtual const char* cancelled_state() = 0;
  // Cancels these jobs; false with its message.
  virtual bool cancel(const std::vector<long long>& jobs, std::string* err) = 0;
  // True for a lost case whose task the cluster ended (a failed node,
  // preemption, a time limit) or whose state it does not know; false when
  // the task ended of itself or by the user.
  virtual bool lost_to_the_cluster(const std::string& state) = 0;
  // A task as the scheduler names it ("81723_979"), and the file of its
  // standard output ("out") or error ("err") in the sweep folder.
  virtual std::string task_name(long long job, std::size_t task) = 0;
  virtual std::string task_file(long long job, std::size_t task, const char* stream) = 0;
};

// Every scheduler a sweep may be submitted to.
std::span<Scheduler* const> schedulers();
// The one of that word, or none.
Scheduler* scheduler_named(const std::string& word);

}  // namespace sweep
