// Which cases run again, after how long, and when a sweep stops early
// because nothing can succeed.
#pragma once

#include <cstddef>
#include <string>

#include "sweep/outcome.h"
#include "sweep/record.h"

namespace sweep {

// The longest wait between two attempts, however often it has doubled.
constexpr double kLongestRetryWait = 86400;

struct RetryPolicy {
  std::size_t retries = 0;  // more attempts a case may have
  double first_wait = 10;   // seconds before the second attempt; each later wait doubles
  // The outcomes that run again: by default the transient ones, busy, not
  // started and interrupted (by an interrupt that ksweep did not send); and
  // whether a submitted case that is lost does, by default true.
  bool on[kOutcomeCount] = {};
  bool lost = false;
};
RetryPolicy default_retry_policy();

// "/retry-on=failed,timed out,lost": replaces the outcomes that run again.
// False with the word that names no outcome a case can end with.
bool parse_retry_on(const std::string& list, RetryPolicy& policy, std::string& bad);

// True when a case whose attempts-th attempt ended so runs again. An
// interrupt that the sweep passed on stops the sweep and is never retried.
bool runs_again(const RetryPolicy& policy, Outcome outcome, bool from_outside, std::size_t attempts);
// The same for a lost case (whose back end has said that it runs again,
// see backend.h).
bool runs_again_lost(const RetryPolicy& policy, std::size_t attempts);

// Seconds to wait after the attempts-th attempt before the next.
double retry_wait(const RetryPolicy& policy, std::size_t attempts);

// /halt=K, /halt=P% or /halt=none; without it, the stop of a sweep whose
// first attempts all end fatal or not started for one reason.
struct HaltRule {
  enum class Kind { automatic, none, cases, percent } kind = Kind::automatic;
  long long value = 0;  // K, or P
};
// False for a value that is none of those forms.
bool parse_halt(const std::string& value, HaltRule& rule);
// "/halt=5", "/halt=10%", "/halt=none", or "" for the automatic rule.
std::string halt_option(const HaltRule& rule);

// How many attempts the automatic stop looks at.
constexpr std::size_t kFirstAttemptsWatched = 10;

struct HaltWatch {
  std::size_t limit = 0;   // cases not done that stop the sweep; 0 for no limit
  bool watching = false;   // the first attempts are still all broken alike
  std::size_t seen = 0;    // attempts watched
  Outcome outcome = Outcome::not_run;
  std::string reason;
  std::size_t not_done = 0;  // cases ended not done, after their retries
  std::string option;        // the /halt option, for the message
  std::string stopped;       // why the sweep stopped; empty while it goes on
};
// The watch of a sweep of file_cases cases (all of the case file's).
HaltWatch halt_watch(const HaltRule& rule, std::size_t file_cases);
// After each attempt, with its outcome and why.
void note_attempt(HaltWatch& watch, Outcome outcome, const std::string& why);
// After each case's last attempt.
void note_case_end(HaltWatch& watch, Outcome outcome);

}  // namespace sweep
