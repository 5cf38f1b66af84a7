// The outcome of one case: its names, the tally of a sweep's outcomes, and
// the outcome from korva's end and the run's own files after it
// (<runid>.sta and <runid>.cod in the case's folder).
#pragma once

#include <cstddef>
#include <string>

#include "platform/child.h"
#include "platform/platform.h"

namespace sweep {

enum class Outcome {
  not_run,  // no record (never written to a record)
  done,
  failed,
  no_status,
  no_result,
  refused,
  busy,
  not_started,
  fatal,
  interrupted,
  timed_out,
  // A case whose record is of other words, or of inputs that changed since
  // it ran: shown, never in a record file.
  changed,
};
constexpr int kOutcomeCount = int(Outcome::changed) + 1;

// "done", "failed", "no status", ...; "not run" for not_run.
const char* outcome_name(Outcome outcome);
// False for a name that is none of them.
bool outcome_from_name(const std::string& name, Outcome& outcome);

// Where a submitted case stands that has no record of its submission yet,
// as its back end tells (see backend.h); none for every other case. Never
// in a record file.
enum class QueueState {
  none,
  pending,  // waiting to start
  running,
  lost,  // what ran it ended without writing its record
};
constexpr int kQueueStateCount = int(QueueState::lost) + 1;
// "pending", "running", "lost"; "" for none.
const char* queue_state_name(QueueState state);

// What the totals, the tables and the page show a case as: its queue state
// when it has one, else its outcome. Numbered from 0 below kShownStates in
// the order the totals and the page keep: not run, done to timed out,
// pending, running, lost, changed.
constexpr int kShownStates = kOutcomeCount + kQueueStateCount - 1;
int shown_state(Outcome outcome, QueueState queue = QueueState::none);
const char* shown_state_name(int state);

// How many cases of a sweep (or of a part of it) are shown each way.
struct Tally {
  std::size_t total = 0;
  std::size_t counts[kShownStates] = {};  // by shown_state
};
void count(Tally& tally, Outcome outcome, QueueState queue = QueueState::none);
std::size_t count_of(const Tally& tally, Outcome outcome);
// Counts the cases of the tally that are not counted yet as not run.
void count_rest_as_not_run(Tally& tally);
// True when every case of the tally is done.
bool all_done(const Tally& tally);

struct CaseEnd {
  bool started = false;      // korva could be started
  platform::ChildEnd end;    // how it ended
  int shown_status = 0;      // its exit status as a shell sees it
  bool interrupted = false;  // the sweep passed an interrupt to it
  bool timed_out = false;    // ... because its time ran out
};

// The outcome by korva's status alone; for 0, the status line's letter
// decides ('F', '3', 'B', or 0 for an empty or missing status file).
Outcome outcome_of(const CaseEnd& end, char status_letter);

// The letter that begins <runid>.sta in folder, or 0.
char status_letter(const std::string& folder, const std::string& runid);

// What a case's end leaves in its record.
struct Classified {
  Outcome outcome = Outcome::not_run;
  std::string exit_status;  // empty when korva did not start
  std::string code;         // completion code from <runid>.cod; empty when none was read
  std::string run_type;
};
// A run type as a record keeps it: empty for none, where korva keeps -99
// (the engine named none); a record of an earlier version may hold the -99.
std::string recorded_run_type(const std::string& run_type);

Classified classify_case(const std::string& folder, const std::string& runid, const CaseEnd& end);

}  // namespace sweep
