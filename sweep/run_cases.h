// Running the cases of a plan: at most jobs at a time, each started by a
// runner, its time limit and the interrupts of the sweep watched, retried
// and halted as the settings say, and each case's record written as it
// ends. The same for a whole sweep on this machine and for a share of one
// run elsewhere. The loop only decides: the runner starts and stops the
// children, the recorder (case_recorder.h) does each case's disk work; both
// are interfaces, so that the loop is tested with fakes, in memory.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "sweep/case_file.h"
#include "sweep/case_recorder.h"
#include "sweep/outcome.h"
#include "sweep/record.h"
#include "sweep/retry.h"

namespace sweep {

// Starts, waits for and stops the children that run cases; korva_runner.h
// has the real one.
class CaseRunner {
 public:
  virtual ~CaseRunner() = default;
  // Starts korva for c with the words of how, in its folder, its output
  // and error streams in its files. False when it cannot be started, with
  // what could not be started and the system's message in why; else id
  // names it from now on.
  virtual bool start(const Case& c, const AttemptStart& how, std::size_t& id, std::string* why) = 0;
  // Waits at most seconds for a child to end: ended with its id and end
  // (end.started is true; the rest of CaseEnd is the loop's), or the time
  // is up, or an interrupt reached the sweep (see interrupt_received).
  enum class Waited { ended, time_up, interrupt };
  virtual Waited wait(double seconds, std::size_t& id, CaseEnd& end) = 0;
  // The latest interrupt that reached the sweep: 0 none, else SIGINT or
  // SIGTERM.
  virtual int interrupt_received() = 0;
  // True when an interrupt reached the sweep that no wait has told of yet
  // (interrupt_received then tells which), looked for without waiting.
  virtual bool interrupt_waiting() = 0;
  // Asks a child to stop (as SIGTERM when terminate, else as SIGINT); false
  // when the request could not be delivered.
  virtual bool interrupt(std::size_t id, bool terminate) = 0;
  // Ends a child and what it started at once.
  virtual void kill(std::size_t id) = 0;
  // Frees what an ended child holds; with kill_leftovers, first ends what
  // it started and left running.
  virtual void release(std::size_t id, bool kill_leftovers) = 0;
  // Seconds on a clock that only moves forward, and seconds since 1970 (to
  // the millisecond).
  virtual double now() = 0;
  virtual double time_now() = 0;
};

// Seconds an interrupted case has to stop before it is ended outright, by
// default: below the 30 s a scheduler such as Slurm gives by default
// between its termination request and its kill.
constexpr double kDefaultGrace = 10;

struct RunSettings {
  std::string sweep_dir;  // absolute; the loop leaves it and job to the recorder
  unsigned jobs = 1;
  double timeout = 0;  // seconds a case may run; 0 for no limit
  double grace = kDefaultGrace;  // seconds an interrupted case has to stop before it is killed
  long long job = 0;   // the Slurm job the cases run in, for their records; 0 for none
  RetryPolicy retry = default_retry_policy();  // no retries unless retry.retries says so
  HaltRule halt;
  std::size_t file_cases = 0;  // the cases of the whole case file, for /halt=P%
  // When set, the cases to run come from take (an index of file.cases each,
  // false when there is none left) rather than from the plan in its order:
  // a task claims them as it goes, of the plan's.
  std::function<bool(std::size_t& index)> take;
  // When set, a case that a halved step adds (the file's chain line) is
  // appended to the case file's cases by it, which gives its index there;
  // without it no step is halved.
  std::function<std::size_t(AddedCase&& added)> add_case;
  // The record of a failed case is written as it waits for the case added
  // to halve its step too, so that a run killed meanwhile leaves it failed
  // rather than unrecorded. Not in a task: a record of its job would tell
  // status and submit /wait that the case has ended while it still runs.
  bool record_waits = false;
};

struct RunProgress {
  std::size_t finished = 0;
  std::size_t running = 0;
  Tally tally;  // total: the cases of the plan; counts: the finished ones
  double started = 0;  // monotonic seconds
};

// Called as each case ends after its last attempt (its record written by
// the recorder, or not when written is false), and now and then while cases
// run.
using CaseEnded = std::function<void(const Case&, const Record&, bool written, const RunProgress&)>;
using RunTick = std::function<void(const RunProgress&)>;

struct RunEnd {
  // The interrupt that ksweep received and that stopped the sweep (SIGINT
  // or SIGTERM; no case starts after it), or 0. One that reached only a
  // case's korva is that case's outcome.
  int interrupt = 0;
  std::string halted;  // why the halt rule stopped the sweep, or empty
};

// Runs file.cases[i] for each i of plan, each again after a wait while its
// outcome is one that settings.retry retries; the halt rule watches the
// attempts and the cases as they end. A case waiting for its next attempt
// holds no slot: other cases run meanwhile. recorder readies each attempt,
// makes its record as it ends, and writes the record of its last.
RunEnd run_cases(const CaseFile& file, const std::vector<std::size_t>& plan, const RunSettings& settings,
                 CaseRunner& runner, CaseRecorder& recorder, const CaseEnded& on_end, const RunTick& on_tick);

}  // namespace sweep
