/*
 * Decides which ended attempts run again and after what wait, and when a sweep gives up. The retry
 * half keeps no state: a RetryPolicy and the number of attempts so far give the answer. The halt
 * half turns a HaltRule into a HaltWatch, which note_attempt and note_case_end then update until
 * one of them fills its stopped text. run_cases reports each attempt before it asks for a retry,
 * so a stop also prevents that retry.
 */
#include "sweep/retry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "sweep/why.h"

namespace sweep {

// Retries stays 0 here, so nothing runs again until the caller raises it, whatever is switched on.
RetryPolicy default_retry_policy() {
  RetryPolicy policy;
  for (const Outcome o : {Outcome::busy, Outcome::not_started, Outcome::interrupted}) policy.on[int(o)] = true;
  policy.lost = true;
  return policy;
}

bool parse_retry_on(const std::string& list, RetryPolicy& policy, std::string& bad) {
  // Filled apart from the policy and copied only at the end, so a list with a bad word leaves the
  // policy as it was.
  bool on[kOutcomeCount] = {};
  bool lost = false;
  // With <= an empty list or a trailing comma still gives one last empty name, which is refused
  // like an unknown word.
  for (std::size_t from = 0; from <= list.size();) {
    std::size_t comma = list.find(',', from);
    if (comma == std::string::npos) comma = list.size();
    // "timed-out" and "timed_out" as "timed out", which a shell needs quoted.
    std::string name = list.substr(from, comma - from);
    std::replace(name.begin(), name.end(), '-', ' ');
    std::replace(name.begin(), name.end(), '_', ' ');
    from = comma + 1;
    if (name == queue_state_name(QueueState::lost)) {
      lost = true;
      continue;
    }
    Outcome o;
    // What a case can end with: not done, and not a state of a record.
    if (!outcome_from_name(name, o) || o == Outcome::not_run || o == Outcome::done || o == Outcome::changed) {
      bad = name;
      return false;
    }
    on[int(o)] = true;
  }
  std::copy(on, on + kOutcomeCount, policy.on);
  policy.lost = lost;
  return true;
}

// Attempts counts the one that just ended: with 2 retries, attempts 1 and 2 run again and the
// third is the last.
bool runs_again(const RetryPolicy& policy, Outcome outcome, bool from_outside, std::size_t attempts) {
  if (attempts > policy.retries || !policy.on[int(outcome)]) return false;
  return outcome != Outcome::interrupted || from_outside;
}

bool runs_again_lost(const RetryPolicy& policy, std::size_t attempts) {
  return policy.lost && attempts <= policy.retries;
}

double retry_wait(const RetryPolicy& policy, std::size_t attempts) {
  if (attempts == 0) return 0;
  // The bound keeps the power finite, so that a first wait of 0 stays 0. From 10 seconds, attempt
  // 14 waits 81920 and attempt 15 reaches the cap.
  const double doublings = double(std::min<std::size_t>(attempts - 1, 64));
  return std::min(kLongestRetryWait, policy.first_wait * std::pow(2.0, doublings));
}

bool parse_halt(const std::string& value, HaltRule& rule) {
  if (value == "none") {
    rule = {HaltRule::Kind::none, 0};
    return true;
  }
  const bool percent = !value.empty() && value.back() == '%';
  const std::string digits = percent ? value.substr(0, value.size() - 1) : value;
  // Nine digits at most, so atoll cannot overflow. A sign, a space or a second % is refused here
  // too.
  if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  const long long n = std::atoll(digits.c_str());
  if (n < 1 || (percent && n > 100)) return false;
  rule = {percent ? HaltRule::Kind::percent : HaltRule::Kind::cases, n};
  return true;
}

std::string halt_option(const HaltRule& rule) {
  switch (rule.kind) {
    case HaltRule::Kind::none: return "/halt=none";
    case HaltRule::Kind::cases: return "/halt=" + std::to_string(rule.value);
    case HaltRule::Kind::percent: return "/halt=" + std::to_string(rule.value) + "%";
    default: return "";
  }
}

HaltWatch halt_watch(const HaltRule& rule, std::size_t file_cases) {
  HaltWatch watch;
  watch.option = halt_option(rule);
  watch.watching = rule.kind == HaltRule::Kind::automatic;
  if (rule.kind == HaltRule::Kind::cases) watch.limit = std::size_t(rule.value);
  // P % of the file's cases, rounded up: at least one.
  if (rule.kind == HaltRule::Kind::percent)
    watch.limit = std::max<std::size_t>(1, (file_cases * std::size_t(rule.value) + 99) / 100);
  return watch;
}

void note_attempt(HaltWatch& w, Outcome outcome, const std::string& why) {
  if (!w.watching || !w.stopped.empty()) return;
  const bool broken = outcome == Outcome::fatal || outcome == Outcome::not_started;
  // The first broken attempt sets the outcome and reason to match; one that differs ends the
  // watching for good.
  if (!broken || (w.seen > 0 && (outcome != w.outcome || why != w.reason))) {
    w.watching = false;
    return;
  }
  w.outcome = outcome;
  w.reason = why;
  if (++w.seen < kFirstAttemptsWatched) return;
  w.stopped = "Stopped: the first " + std::to_string(kFirstAttemptsWatched) + " attempts to end all ended " +
              outcome_name(outcome) + (why.empty() ? "" : ": " + why_line(why));
}

void note_case_end(HaltWatch& w, Outcome outcome) {
  // A done case neither counts nor resets the count, and the first stop message is kept.
  if (outcome == Outcome::done || w.limit == 0 || !w.stopped.empty()) return;
  if (++w.not_done >= w.limit)
    w.stopped = "Stopped: " + std::to_string(w.not_done) + (w.not_done == 1 ? " case" : " cases") +
                " ended not done (" + w.option + ")";
}

}  // namespace sweep
