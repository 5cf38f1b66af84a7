// When a case is done: the one judgement of every command (run, submit,
// status, table, show, report). A case is done only when its record is a
// done record of its words as the case file has them now, and of its input
// files as they are now, as their digest at its start tells.
#pragma once

#include "sweep/case_file.h"
#include "sweep/record.h"

namespace sweep {

// The record read for c, made to tell of the case as it is now: one of
// other words, or one whose input files changed since it ran, is changed,
// with nothing of that run but why. A failed case whose input was mended
// since shows so too: its failure, its code and the values its report gave
// are of the input as it was. A record of an earlier version, without
// their digest, is judged by its words alone.
void judge_record(const CaseFile& file, const Case& c, Record& record);

// The record of c as the readers find it under its key (found false for
// none), then judged as above: one of another runid or folder (an older
// layout's, a name that differs in letter case where names count it) is
// none, and a case with none is not_run, its why not_reached (why the sweep
// stopped before it, or empty).
void judge_found_record(const CaseFile& file, const Case& c, bool found, const std::string& not_reached,
                        Record& record);

}  // namespace sweep
