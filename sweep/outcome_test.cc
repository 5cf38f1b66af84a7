/*
 * Checks outcome_of on ends built by hand, so no process runs and no file is read. ended gives an
 * exit with a status, interrupted_korva a death by an interrupt. Outcomes are compared by name so
 * that a failure prints words.
 */
#include "sweep/outcome.h"

#include <gtest/gtest.h>

#include <csignal>

namespace sweep {
namespace {

CaseEnd ended(int code, bool interrupted = false, bool timed_out = false) {
  CaseEnd end;
  end.started = true;
  end.end.started = true;
  end.end.exit_status = code;
  end.interrupted = interrupted;
  end.timed_out = timed_out;
  return end;
}

// Windows shows such a death as an exit status, other systems as a signal, so each needs its own
// form here.
CaseEnd interrupted_korva() {
  CaseEnd end;
  end.started = true;
  end.end.started = true;
#ifdef _WIN32
  end.end.exit_status = int(0xC000013AUL);
#else
  end.end.signal = SIGINT;
#endif
  return end;
}

// The last rows fix which rule wins: an interrupted case with 'F' is still done, with '3' it is
// interrupted, and with the time-out flag as well it is timed out.
TEST(Outcome, FromKorvasStatusAndTheStatusLine) {
  const struct {
    CaseEnd end;
    char letter;
    Outcome outcome;
  } table[] = {
      {ended(0), 'F', Outcome::done},
      {ended(0), '3', Outcome::failed},
      {ended(0), 0, Outcome::no_status},
      {ended(0), 'B', Outcome::no_result},
      {ended(1), 0, Outcome::refused},
      {ended(2), 0, Outcome::busy},
      {ended(3), 0, Outcome::not_started},
      {ended(255), 0, Outcome::fatal},
      {ended(-1), 0, Outcome::fatal},
      {CaseEnd{}, 0, Outcome::not_started},
      {interrupted_korva(), '3', Outcome::interrupted},
      {ended(0, true), '3', Outcome::interrupted},
      {ended(0, true), 'F', Outcome::done},
      {ended(0, true, true), '3', Outcome::timed_out},
      {ended(1, true, true), 0, Outcome::timed_out},
  };
  for (const auto& row : table)
    EXPECT_EQ(outcome_name(outcome_of(row.end, row.letter)), std::string(outcome_name(row.outcome)))
        << row.end.end.exit_status << " " << row.letter;
}

}  // namespace
}  // namespace sweep
