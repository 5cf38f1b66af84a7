// Grid Engine as a cluster's scheduler (cluster/scheduler.h): the cases as
// an array job of `qsub -t 1-M` (at most K at once with -tc K), each task
// knowing itself by $SGE_TASK_ID; the tasks' states from one `qstat -xml`;
// qdel. The default tasks are the slots the queues offer, within the
// cell's max_aj_tasks. Its tools run on posix only.
#pragma once

#include <string>

#include "sweep/cluster/scheduler.h"

namespace sweep {

Scheduler& gridengine_scheduler();

// The shell script of the job array: each task sends its output and error
// to its files in the sweep folder and runs task_command_line with its
// index counted from 0.
std::string gridengine_script(const JobScript& job);
// qsub's words for it, before the words passed on and the script.
std::vector<std::string> gridengine_qsub_words(const JobScript& job);

}  // namespace sweep
