// A sweep on Slurm: what a submission leaves in the sweep folder (the
// submitted cases and the job that runs them), the scheduler's tools run
// for it, and each case's state from its record and from what Slurm says
// of its array task.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "sweep/case_file.h"
#include "sweep/record.h"

// <sweep folder>/jobs: the share files, job scripts and job files.
std::string jobs_folder(const std::string& sweep_dir);

// The share file: the submitted cases as they were at submission (line,
// folder, words), so that the tasks run exactly what was submitted even
// when the case file changes meanwhile.
std::string share_text(const CaseFile& file, const std::vector<std::size_t>& subset);
// The share file's cases as a case file at case_file_path (absolute); false
// when the text is no share file.
bool parse_share(const std::string& text, const std::string& case_file_path, CaseFile& share);

// The claims folder of a submission whose tasks claim their cases (see
// claim.h): beside its share file, <stamp>.claims for <stamp>.share.
std::string claims_folder(const std::string& share_file);

// A submitted job array, kept as <id>.job in the jobs folder.
struct SubmittedJob {
  long long id = 0;
  std::size_t tasks = 0;    // the array's size
  long long submitted = 0;  // seconds since 1970
  std::string share;        // the share file's name in the jobs folder
  bool claimed = false;     // its tasks claim their cases rather than each run its block
};
std::string job_text(const SubmittedJob& job);
bool parse_job(const std::string& text, SubmittedJob& job);
bool write_job(const std::string& sweep_dir, const SubmittedJob& job);
// The sweep's jobs, oldest first.
std::vector<SubmittedJob> read_jobs(const std::string& sweep_dir);

// Runs one of the scheduler's tools. False when it could not be started or
// ended with another status than 0; error is then the tool's own message
// (or why it could not be started).
bool run_scheduler_tool(const std::string& tool, const std::vector<std::string>& args, std::string& out,
                        std::string& error);

// MaxArraySize from `scontrol show config`.
bool read_max_array_size(std::size_t& size, std::string& error);
// `sbatch --parsable WORDS... SCRIPT`: the new job's id.
bool submit_job(const std::string& script, const std::vector<std::string>& words, long long& id, std::string& error);

struct SweepState {
  std::vector<Record> records;  // each case's, in the order of the file
  std::vector<long long> active;  // jobs that still have tasks queued or running
};
// The records of the file's cases, with the cases of a submission that have
// no record of it yet shown as pending or running (from squeue) or lost
// (their task has ended; Slurm's state from scontrol show job while Slurm
// still knows it). Slurm is asked only about such cases. False with
// squeue's message when it cannot be asked.
bool read_sweep_state(const CaseFile& file, SweepState& state, std::string& error);
