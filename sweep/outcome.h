// The outcome of one case: from korva's exit status and the run's own
// files after it (<runid>.sta and <runid>.cod in the case's folder).
#pragma once

#include <string>

#include "platform/child.h"
#include "sweep/record.h"

// korva's exit statuses besides 0 (the engine ran; the outcome is in
// <runid>.sta) and the fatal -1.
constexpr int kKorvaRefused = 1;
constexpr int kKorvaBusy = 2;
constexpr int kKorvaNotStarted = 3;

struct CaseEnd {
  bool started = false;       // korva could be started
  platform::ChildEnd end;     // how it ended
  bool interrupted = false;   // the sweep passed an interrupt to it
  bool timed_out = false;     // ... because its time ran out
};

// The outcome by korva's status alone; for 0, the status line's letter
// decides ('F', '3', 'B', or 0 for an empty or missing status file).
Outcome outcome_of(const CaseEnd& end, char status_letter);

// The letter that begins <runid>.sta in folder, or 0.
char status_letter(const std::string& folder, const std::string& runid);

// Fills the record's outcome, exit status, completion code and run type.
void classify_case(const std::string& folder, const std::string& runid, const CaseEnd& end, Record& record);
