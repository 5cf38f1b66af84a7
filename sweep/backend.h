// Where a sweep's cases run: this machine (ksweep run), or a scheduler's
// cluster (ksweep submit; sweep/slurm/ is Slurm's). The commands ask a back
// end to submit the cases of a plan, for the states of the cases it holds
// that have no record of their submission yet, to cancel them, whether a
// lost case runs again, and to run one of its tasks. A new scheduler is one
// folder implementing this interface, named in the commands' list of back
// ends (commands/commands.cc).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "sweep/case_file.h"
#include "sweep/case_view.h"
#include "sweep/command_end.h"
#include "sweep/record.h"
#include "sweep/run_cases.h"
#include "sweep/run_observer.h"

namespace sweep {

// What a command asks of a back end for the cases of a plan.
struct Submission {
  // How each case runs: the sweep folder (absolute), the cases at once (on
  // a cluster within each task), the timeout, grace, retries and halt rule.
  RunSettings run;
  // The installation that submits, by absolute paths, for a back end that
  // starts its tasks elsewhere; the korva runs the cases.
  std::string case_file;
  std::string korva;
  std::string ksweep;
  double started = 0;  // monotonic seconds when the command began, for the progress's elapsed time
  bool wait = true;    // until every case has ended (on this machine always)
  std::size_t tasks = 0;  // at most this many tasks; 0: the back end chooses
  std::size_t limit = 0;  // at most this many tasks at once; 0: no limit
  std::vector<std::string> words;       // passed on to the scheduler's submission unchanged
  std::vector<std::string> task_words;  // the options each task takes too, as given
};

// How a submission ended.
struct Submitted {
  int interrupt = 0;   // the interrupt that stopped it, or 0 (see RunEnd)
  std::string halted;  // why the halt rule stopped it, or empty
  // After a wait on a cluster: every case's view, in the file's order, as
  // the wait last read them.
  std::vector<CaseView> states;
};

class Backend {
 public:
  virtual ~Backend() = default;
  // False with the message ("ksweep submit needs ...") when this build
  // cannot reach the back end.
  virtual bool usable(const std::string& command, std::string* err) = 0;
  // Submits file.cases[i] for each i of cases and, with submission.wait,
  // tells the observers of each case's end and the progress until every
  // one has ended, and of what it does meanwhile (the lines told). False
  // with the message in err.
  virtual bool submit(const CaseFile& file, const std::vector<std::size_t>& cases, const Submission& submission,
                      const RunObservers& observers, Submitted& submitted, std::string* err) = 0;
  // How the views of a sweep read the states of the cases submitted here
  // that have no record of that submission yet (pending, running or lost,
  // with the back end's word for the state, or not run with why); none
  // when its cases are recorded as they end.
  virtual const StateReader* states() = 0;
  // Cancels what of the sweep is queued or running here; what it did, a
  // line each, in said. False with the message in err.
  virtual bool cancel(const CaseFile& file, std::string& said, std::string* err) = 0;
  // True when a lost case with this word for its state runs again (as far
  // as its retries allow): what ran it was ended by the cluster, not of
  // itself.
  virtual bool lost_runs_again(const std::string& word) = 0;
  // One task of a submission, as the back end's job starts it: the words
  // after "ksweep task".
  virtual CommandEnd run_task(const std::vector<std::string>& words) = 0;
};

// This machine: the cases of run, and of a task on its node, N at a time
// over the run loop (run_cases.h), each a korva of its own.
Backend& this_machine_backend();

}  // namespace sweep
