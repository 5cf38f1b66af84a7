// A case's disk work, apart from the loop that runs the cases (run_cases.h),
// which decides and touches no file: at the start of each attempt its words
// (split once, for korva and for the digest of its inputs) and its output
// files; at the end the outcome from what the run left, the why, and the
// record. The real recorder works in the sweep folder (disk_recorder.h); the
// loop's tests give it one in memory.
#pragma once

#include <string>
#include <vector>

#include "sweep/case_file.h"
#include "sweep/outcome.h"
#include "sweep/record.h"

namespace sweep {

// An attempt of a case, readied to start.
struct AttemptStart {
  std::vector<std::string> words;  // as korva receives them
  std::string folder;              // the case's, where korva runs
  std::string out;                 // the files its output and error streams go to
  std::string err;
  std::string digest;  // of its input files as it starts
};

// How an attempt ended, as the loop saw it.
struct AttemptEnd {
  CaseEnd korva;       // how korva ended, and whether the loop interrupted it or its time ran out
  double start = 0;    // seconds since 1970
  double wall = 0;     // seconds
  std::string digest;  // its start's
  bool from_outside = false;  // ended by an interrupt that the sweep did not pass on
  double timeout = 0;         // the time limit of a case, seconds; 0 for none
  // Seconds from the loop's interrupt to its ending the case outright, for a
  // case that did not stop when asked; negative for one that stopped.
  double ended_after = -1;
  std::string start_error;  // the system's message when korva could not be started
};

class CaseRecorder {
 public:
  virtual ~CaseRecorder() = default;
  // Readies an attempt of c; false when its output files can have no
  // folder (start then holds its words and digest all the same).
  virtual bool start(const Case& c, AttemptStart& start) = 0;
  // The record of the attempt of c that ended so, without its attempts (the
  // loop's): the outcome from the run's <runid>.sta and <runid>.cod, the why
  // from them and from what korva wrote on its standard error, and only the
  // output files that say something.
  virtual Record end(const Case& c, const AttemptEnd& end) = 0;
  // Writes the record of c after its last attempt; false when it cannot.
  virtual bool write(const Case& c, const Record& record) = 0;
  // Writes the input of a case a halved step adds, from the chain's
  // template, and appends it to the file of added cases, setting its line
  // there; false when either cannot be written.
  virtual bool add(AddedCase& added) = 0;
};

// The record of an attempt from what its end left (left: from the run's
// files; err_text: the head and tail of korva's standard error), the same
// for every recorder; job is the scheduler's job the case ran in, 0 for
// none.
Record attempt_record(const CaseFile& file, const Case& c, const AttemptEnd& end, const Classified& left,
                      const std::string& err_text, long long job);

}  // namespace sweep
