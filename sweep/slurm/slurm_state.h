// Reading Slurm's answers about a submitted sweep: the cluster's limits from
// `scontrol show config`, the array tasks still queued from `squeue`, and
// the state of ended tasks from `scontrol show job` while Slurm still knows
// them (MinJobAge). sacct is not used: clusters without accounting lack it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace sweep {

// Slurm's own ceiling of MaxArraySize: no task index reaches it.
constexpr std::size_t kSlurmTaskIndexLimit = 4000001;

struct ClusterLimits {
  std::size_t max_array_size = 0;  // tasks of one array, indexes 0 to this - 1
  long long kill_wait = 0;         // seconds from SIGTERM to SIGKILL on a cancel
};
// From the "Key = value" lines of `scontrol show config`; false when either
// is missing or not a number.
bool parse_cluster_limits(const std::string& show_config, ClusterLimits& limits);

// Array task indexes as Slurm writes them: "7", "0-5", "2-5%2" (a range with
// its limit), "1,3,8-9", "[0-3]". False for anything else, an index at or
// beyond kSlurmTaskIndexLimit, or more ids than that.
bool parse_task_ids(const std::string& text, std::vector<std::size_t>& ids);

struct TaskState {
  long long job = 0;   // the array's job id
  std::size_t task = 0;
  std::string state;   // PENDING, RUNNING, COMPLETED, CANCELLED, TIMEOUT, ...
  std::string reason;  // why it waits or ended, as Slurm says it
};

// True for a lost case whose task the cluster ended (a node failure,
// preemption, its time limit) or whose state Slurm has forgotten; false when
// the task ended of itself (a halted task, a cancel by the user, its memory).
bool lost_to_the_cluster(const std::string& state);

// squeue's words for one line per task of these arrays (pending tasks
// too), in a format parse_squeue reads.
std::vector<std::string> squeue_arguments(const std::vector<long long>& jobs);
// False when a line is not one of that format.
bool parse_squeue(const std::string& out, std::vector<TaskState>& tasks);

// scontrol's words for every record of an array job, one line each.
std::vector<std::string> show_job_arguments(long long job);
// Each record's tasks with its JobState and Reason: one record per started
// task, and one for the tasks still (or never) pending. False when a record
// lacks them.
bool parse_show_job(const std::string& out, std::vector<TaskState>& tasks);

}  // namespace sweep
