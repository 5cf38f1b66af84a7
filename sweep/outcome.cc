/*
 * Turns the way a child process ended, together with the first letter of the run's .sta file, into
 * one outcome, and keeps counts of such outcomes. classify_case is the way in after a run: it
 * reads the letter when the exit status allows it, lets outcome_of decide, then takes the codes
 * from the .cod file. The tally is indexed by shown_state, which merges outcomes and queue states
 * into one range of numbers.
 */
#include "sweep/outcome.h"

#include <cstdio>

#include "common/exit_status.h"
#include "sweep/paths.h"
#include "xeq/run_status.h"

namespace sweep {

namespace {

// Indexed by the number of the Outcome, so the order must follow the enum; a name left out at the
// end would be a null pointer, which outcome_from_name would compare with.
constexpr const char* kOutcomeNames[kOutcomeCount] = {
    "not run", "done",  "failed",      "no status",   "no result", "refused",
    "busy",    "not started", "fatal", "interrupted", "timed out", "changed",
};

constexpr const char* kQueueStateNames[kQueueStateCount] = {"", "pending", "running", "lost"};

std::string run_file_in(const std::string& folder, const std::string& runid, const char* suffix) {
  return in_dir(folder, runid + suffix);
}

// korva went through its steps: its outcome is in <runid>.sta.
bool went_through(const CaseEnd& end) {
  return end.started && end.end.signal == 0 && end.end.exit_status == kExitDone;
}

// The statuses after which korva has written <runid>.cod for this run.
bool engine_was_reached(const CaseEnd& end) {
  if (!end.started) return false;
  if (end.interrupted || platform::interrupt_of(end.end) != 0) return true;
  return went_through(end) || (end.end.signal == 0 && end.end.exit_status == kExitNotStarted);
}

}  // namespace

const char* outcome_name(Outcome outcome) { return kOutcomeNames[int(outcome)]; }

bool outcome_from_name(const std::string& name, Outcome& outcome) {
  for (int i = 0; i < kOutcomeCount; ++i) {
    if (name != kOutcomeNames[i]) continue;
    outcome = Outcome(i);
    return true;
  }
  return false;
}

const char* queue_state_name(QueueState state) { return kQueueStateNames[int(state)]; }

// With 12 outcomes and 4 queue states kShownStates is 15: pending gives 11 + 1 - 1 = 11, lost
// gives 13, and changed moves from 11 to 14.
int shown_state(Outcome outcome, QueueState queue) {
  // The queue states come between timed out and changed.
  if (queue != QueueState::none) return int(Outcome::changed) + int(queue) - 1;
  return outcome == Outcome::changed ? kShownStates - 1 : int(outcome);
}

const char* shown_state_name(int state) {
  if (state == kShownStates - 1) return outcome_name(Outcome::changed);
  if (state >= int(Outcome::changed)) return queue_state_name(QueueState(state - int(Outcome::changed) + 1));
  return outcome_name(Outcome(state));
}

void count(Tally& tally, Outcome outcome, QueueState queue) { ++tally.counts[shown_state(outcome, queue)]; }

std::size_t count_of(const Tally& tally, Outcome outcome) { return tally.counts[shown_state(outcome)]; }

void count_rest_as_not_run(Tally& tally) {
  std::size_t counted = 0;
  for (const std::size_t n : tally.counts) counted += n;
  // The test keeps the unsigned subtraction from wrapping when more cases were counted than total
  // says.
  if (counted < tally.total) tally.counts[int(Outcome::not_run)] += tally.total - counted;
}

// An empty tally counts as all done, 0 being equal to 0.
bool all_done(const Tally& tally) { return count_of(tally, Outcome::done) == tally.total; }

char status_letter(const std::string& folder, const std::string& runid) {
  std::FILE* f = std::fopen(run_file_in(folder, runid, ".sta").c_str(), "rb");
  if (!f) return 0;
  const int c = std::fgetc(f);
  std::fclose(f);
  return c == EOF ? 0 : char(c);
}

Outcome outcome_of(const CaseEnd& end, char letter) {
  if (!end.started) return Outcome::not_started;
  // A case that finished its run while the interrupt came is done all the
  // same; any other end of an interrupted case is due to the interrupt.
  if (went_through(end) && letter == 'F') return Outcome::done;
  // Tested before the interrupt, since a case whose time ran out may carry the interrupted flag
  // too.
  if (end.timed_out) return Outcome::timed_out;
  if (end.interrupted || platform::interrupt_of(end.end) != 0) return Outcome::interrupted;
  if (end.end.signal != 0) return Outcome::fatal;
  switch (end.end.exit_status) {
    case kExitDone:
      // 'F' has returned above, so any other letter, and 0, means no status here.
      return letter == '3' ? Outcome::failed : letter == 'B' ? Outcome::no_result : Outcome::no_status;
    case kExitRefused: return Outcome::refused;
    case kExitBusy: return Outcome::busy;
    case kExitNotStarted: return Outcome::not_started;
    default: return Outcome::fatal;
  }
}

std::string recorded_run_type(const std::string& run_type) {
  return run_type == std::to_string(CompletionCodes{}.run_type) ? "" : run_type;
}

Classified classify_case(const std::string& folder, const std::string& runid, const CaseEnd& end) {
  Classified c;
  c.outcome = outcome_of(end, went_through(end) ? status_letter(folder, runid) : 0);
  c.exit_status = end.started ? std::to_string(end.shown_status) : "";
  const std::string cod = run_file_in(folder, runid, ".cod");
  // The .cod file is read only after an end that writes one, so that a file left in the folder by
  // an earlier run of the same runid does not pass for this one's.
  if (engine_was_reached(end) && platform::file_status_ok(cod)) {
    const CompletionCodes codes = read_completion_codes(cod);
    c.code = std::to_string(codes.code);
    c.run_type = recorded_run_type(std::to_string(codes.run_type));
  }
  return c;
}

}  // namespace sweep
