// What a submission leaves in the sweep folder: the share file (the
// submitted cases) and the job file (the job array that runs them), in
// <sweep folder>/jobs.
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
// when the case file changes meanwhile.
std::string share_text(const CaseFile& file, const std::vector<std::size_t>& cases);
// The share file's cases as a case file at case_file_path (absolute); false
// when the text is no share file.
bool parse_share(const std::string& text, const std::string& case_file_path, CaseFile& share);

// A submitted job array, kept as <id>.job in the jobs folder.
struct SubmittedJob {
  long long id = 0;
  std::size_t tasks = 0;    // the array's size
  long long submitted = 0;  // seconds since 1970
  std::string share;        // the share file's name in the jobs folder
};
std::string job_text(const SubmittedJob& job);
bool parse_job(const std::string& text, SubmittedJob& job);
bool write_job(const std::string& sweep_dir, const SubmittedJob& job);
// The sweep's jobs, oldest first.
std::vector<SubmittedJob> read_jobs(const std::string& sweep_dir);

}  // namespace sweep
