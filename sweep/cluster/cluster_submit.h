// Submitting cases to a cluster: the job script and the share file written
// in the jobs folder, the array sized within the scheduler's limit, and the
// scheduler given them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "sweep/backend.h"
#include "sweep/case_file.h"
#include "sweep/cluster/job_files.h"
#include "sweep/cluster/scheduler.h"

namespace sweep {

// Submits file.cases[i] for each i of cases as one job array, by the
// submitting installation's paths, its tasks with the submission's /jobs,
// limit and task words, and the scheduler given its words: with no tasks
// given, as many tasks as the scheduler's default (the CPUs or slots the
// job may use at once), each claiming its cases as it goes (claim.h).
// False with the message in err, and nothing left in the jobs folder; else
// the job, which is not recorded yet (write_job).
bool submit_cases(Scheduler& scheduler, const CaseFile& file, const std::vector<std::size_t>& cases,
                  const Submission& submission, SubmittedJob& submitted, std::string* err);

}  // namespace sweep
