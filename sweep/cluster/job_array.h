// The job array of a submission: how many tasks, how the cases are dealt
// to them, and the line of the job script that starts a task, the same on
// every scheduler.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace sweep {

// The number of array tasks for `cases` cases: `requested` tasks (0: one per
// case), never more than there are cases, never more than the scheduler
// allows in one array.
std::size_t array_task_count(std::size_t cases, std::size_t requested, std::size_t max_array_size);

// The cases of one task, as a block of the submitted cases in their order:
// the blocks of `tasks` tasks cover the cases once, neighbours stay together
// (a folder's cases mostly run on one node), and their sizes differ by at
// most one.
struct Share {
  std::size_t first = 0;
  std::size_t count = 0;
};
Share task_share(std::size_t cases, std::size_t tasks, std::size_t task);
// The task whose share holds case `index` (below `cases`).
std::size_t task_of_case(std::size_t cases, std::size_t tasks, std::size_t index);

// A word for a posix shell: in single quotes, each ' written as '\''.
std::string bash_quote(const std::string& word);

// The job name a scheduler shows for a case file: its file name, with
// anything but letters, digits, '.', '_', '+' and '-' made '_' so that it
// reads as one word in every tool's output.
std::string job_name_of(const std::string& case_file);

// The job array of a submission.
struct JobScript {
  std::string case_file;     // absolute
  std::string sweep_folder;  // absolute; the tasks' output and error files go here
  std::string share_file;    // absolute; the submitted cases, in order
  std::string ksweep;        // absolute paths of the submitting installation
  std::string korva;
  std::size_t tasks = 1;     // the array's size M
  std::size_t limit = 0;     // at most this many tasks at once; 0: no limit
  std::size_t jobs = 1;      // cases at once within a task
  bool claim = false;        // the tasks claim their cases as they go, rather than each run its block
  std::vector<std::string> task_words;  // more options of each task: its retries and halt rule
  std::string scheduler;     // the word of the scheduler that runs it
};

// The line of a job script that starts a task (tasks counted from 0 here,
// whatever the scheduler counts from): its ksweep as
//   ksweep task CASEFILE SHAREFILE JOBID TASKINDEX /tasks=M /jobs=J /korva=KORVA
//               /scheduler=WORD [/claim] WORDS...
// (WORDS: task_words), which runs task_share(cases, M, TASKINDEX) of the
// share file's cases (or with /claim the cases it claims in the claims
// folder beside the share file) and names JOBID in their records. job_id
// and task_index are shell words that give them in the script.
std::string task_command_line(const JobScript& job, const std::string& job_id, const std::string& task_index);

}  // namespace sweep
