// What a submission to a cluster leaves in the sweep folder: the share
// file (the submitted cases) and the job file (the job array that runs
// them, and its scheduler), in <sweep folder>/jobs.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "sweep/case_file.h"

namespace sweep {

// <sweep folder>/jobs: the share files, job scripts and job files.
std::string jobs_folder(const std::string& sweep_dir);

// The share file: the submitted cases as they were at submission (line,
// folder, words), so that the tasks run exactly what was submitted even
// when the case file changes meanwhile. When the file's chains go on past
// a failure (/nearest, /halve), also its chain line, each case's parameters
// and whether it was added, and the cases of its chains that are not
// submitted (done before), which a chain may start from.
std::string share_text(const CaseFile& file, const std::vector<std::size_t>& cases);
// The share file's cases as a case file at case_file_path (absolute); false
// when the text is no share file. With submitted, the count of its cases
// goes there and the cases of their chains that were not submitted follow
// them in share.cases, each case linked to its start case among them all.
bool parse_share(const std::string& text, const std::string& case_file_path, CaseFile& share,
                 std::size_t* submitted = nullptr);

// The claims folder of a submission whose tasks claim their cases (see
// claim.h): beside its share file, <stamp>.claims for <stamp>.share.
std::string claims_folder(const std::string& share_file);
// The file of a task that its halt rule stopped (see sweep_stop.h), beside
// its share file: <stamp>.stop-<task> for <stamp>.share.
std::string task_stop_file(const std::string& share_file, std::size_t task);

// A submitted job array, kept as <id>.job in the jobs folder.
struct SubmittedJob {
  long long id = 0;
  std::size_t tasks = 0;    // the array's size
  long long submitted = 0;  // seconds since 1970
  std::string share;        // the share file's name in the jobs folder
  bool claimed = false;     // its tasks claim their cases rather than each run its block
  std::string scheduler = "slurm";  // the word of the scheduler it went to (scheduler.h)
  bool cancelled = false;   // ksweep cancel ended it
};
std::string job_text(const SubmittedJob& job);
bool parse_job(const std::string& text, SubmittedJob& job);
bool write_job(const std::string& sweep_dir, const SubmittedJob& job);
// The sweep's jobs, oldest first.
std::vector<SubmittedJob> read_jobs(const std::string& sweep_dir);

}  // namespace sweep
