// One array task of a sweep submitted to a cluster, as its job script runs
// it (job_array.h):
//   ksweep task CASEFILE SHAREFILE JOBID TASKID /tasks=M /jobs=J /korva=KORVA
//               /scheduler=WORD [/claim] [retry, halt and grace options]
// It runs its share of the share file's cases on this machine (with
// /claim, the cases it claims as it goes, claim.h) and records them as run
// does, with the retries, the halt rule and the grace of submit within the
// task.
#pragma once

#include <string>
#include <vector>

#include "sweep/command_end.h"

namespace sweep {

// words: those after "ksweep task".
CommandEnd run_cluster_task(const std::vector<std::string>& words);

}  // namespace sweep
