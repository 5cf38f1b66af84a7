// Why a case is not done, in a few lines taken from what korva and the
// engine left: korva's own message on standard error (a refusal, "korva:
// cannot start ...", "korva: the engine ended with signal 11 ..."), what the
// completion code means for the status line, a timeout, what a back end
// says of a submitted case.
#pragma once

#include <string>
#include <vector>

#include "sweep/outcome.h"
#include "sweep/record.h"

namespace sweep {

struct WhyFacts {
  Outcome outcome = Outcome::not_run;
  std::string err_text;   // what korva wrote on standard error (or its head and tail)
  std::string code;       // the completion code and run type, as recorded
  std::string run_type;
  std::string korva_end;  // how korva ended when not by exit status 0 ("signal 9 (Killed)")
  bool from_outside = false;  // an interrupt that the sweep did not pass on
  double timeout = 0;         // seconds, of a timed-out case
  // Seconds from the sweep's interrupt to its ending the case outright, for
  // a case that did not stop when asked; negative for one that stopped.
  double ended_after = -1;
};

// Empty for a done case.
std::string why_of(const WhyFacts& facts);

// What the status line says for this completion code and run type (as
// recorded; empty for none given): "status 3: completion code 16 is an
// error code for run type 2".
std::string code_meaning(const std::string& code, const std::string& run_type);

// The first head and the last tail bytes of a file (all of a smaller one),
// the tail from the start of a line; empty when it cannot be read.
std::string head_and_tail(const std::string& path, std::size_t head, std::size_t tail);
// What the why of a case reads of its standard error: korva's messages come
// at either end, around whatever the engine wrote.
constexpr std::size_t kErrHeadAndTail = 32768;

// The why of a case that was not run because its start case ended so:
// "its start case cooler_001 is not done (failed)".
std::string start_not_done(const std::string& start_runid, Outcome outcome);

// The why of a case in one line, its lines joined by "; ", for a table.
std::string why_line(const std::string& why);

}  // namespace sweep
