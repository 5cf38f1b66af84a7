// Reading Grid Engine's answers about a submitted sweep: the tasks still
// queued or running from `qstat -xml -g d` (the form made for programs,
// each array task its own entry), the slots of the cluster queues from
// `qstat -g c -xml`, the cell's max_aj_tasks from `qconf -sconf`, and what
// the qsub words ask of the job. Grid Engine keeps nothing of an ended job
// without its accounting (qacct), which is not used: such a task's state
// is unknown.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace sweep {

struct GridTask {
  long long job = 0;
  std::size_t task = 0;  // as Grid Engine counts them, from 1
  std::string state;     // qw, hqw, r, t, Eqw, dr, ...
  bool pending = false;
};
// qstat's words for the tasks of every job of the user, one entry each.
std::vector<std::string> qstat_arguments();
// False when the text is no such answer.
bool parse_qstat_tasks(const std::string& xml, std::vector<GridTask>& tasks);

struct ClusterQueue {
  std::string name;
  std::size_t slots = 0;
};
std::vector<std::string> queue_summary_arguments();
// False when the text is no such answer or a queue lacks its slots.
bool parse_queue_summary(const std::string& xml, std::vector<ClusterQueue>& queues);

// max_aj_tasks of `qconf -sconf`: the most tasks of one array (0: no
// limit); false when it is missing.
bool parse_max_aj_tasks(const std::string& conf, std::size_t& most);

// What the qsub words ask that matters here: the queues named by -q (the
// cluster queues of "queue@host" too; empty: any), and the slots each
// task takes (-pe NAME N, the least of a range).
struct QueueRequest {
  std::vector<std::string> queues;
  std::size_t slots_per_task = 1;
};
QueueRequest queue_request(const std::vector<std::string>& qsub_words);
// The slots the job may use: those of the queues named, else of every
// queue.
std::size_t offered_slots(const std::vector<ClusterQueue>& queues, const QueueRequest& request);

// The job id of `qsub -terse`'s answer ("81723.1-60:1"); 0 when none.
long long submitted_job_id(const std::string& out);

}  // namespace sweep
