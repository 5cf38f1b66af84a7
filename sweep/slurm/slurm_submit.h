// Submitting cases to Slurm: the job script and the share file written in
// the jobs folder, the array sized within the cluster's MaxArraySize, and
// sbatch run on them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "sweep/case_file.h"
#include "sweep/slurm/slurm_files.h"

namespace sweep {

struct SubmitSettings {
  std::string case_file;  // absolute: the tasks start wherever Slurm puts them
  std::string ksweep;     // absolute paths of the submitting installation
  std::string korva;
  std::size_t tasks = 0;  // at most this many array tasks, each running its block; 0: chosen (see task_choice.h)
  std::size_t limit = 0;  // at most this many tasks at once; 0: no limit
  std::size_t jobs = 1;   // cases at once within a task
  std::vector<std::string> sbatch_words;
  std::vector<std::string> task_words;  // more options of each task: its retries and halt rule
};

// Submits file.cases[i] for each i of cases as one job array: with no
// tasks given, as many as the CPUs of the job's partition run at once, each
// claiming its cases as it goes (claim.h). False with the message in err,
// and nothing left in the jobs folder; else the job, which is not recorded
// yet (write_job).
bool submit_cases(const CaseFile& file, const std::vector<std::size_t>& cases, const SubmitSettings& settings,
                  SubmittedJob& submitted, std::string* err);

}  // namespace sweep
