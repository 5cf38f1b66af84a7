// The records of a sweep: one small file per case in <casefile>.sweep/,
// written aside and renamed into place (see file_text.h). The records and
// the outputs kept beside them are spread over subfolders by their key, so
// that no folder holds more than a few thousand entries.
//
// A record is lines of key, tab, value, values escaped. Unknown keys are
// passed over, so later versions may add keys.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "sweep/case_file.h"
#include "sweep/outcome.h"

namespace sweep {

// One run of a case: a case that is retried has several.
struct Attempt {
  double start = 0;  // seconds since 1970, to the millisecond
  Outcome outcome = Outcome::not_run;
  std::string why;
};

struct Record {
  std::string folder;  // as shown
  std::string runid;
  std::string words;  // the case's words, each quoted as korva's children are, joined by blanks
  int line = 0;
  Outcome outcome = Outcome::not_run;
  std::string exit_status;  // as a shell sees it; empty when korva did not start
  std::string code;         // completion code from <runid>.cod; empty when none was read
  std::string run_type;
  double start = 0;  // seconds since 1970, to the millisecond; 0 when it never started
  double wall = 0;   // seconds, to the millisecond
  std::string host;
  std::string out;  // file names within the sweep folder; empty when the case wrote nothing there
  std::string err;
  long long job = 0;      // the back end's job whose task ran the case; 0 for none (this machine's)
  std::string digest;     // of the files korva read for the case, as the case started
  // The runid the case started from when not its start case of the case
  // file (a nearer done case of its chain, or a case a halved step added);
  // empty otherwise.
  std::string from;
  // Why the case is not done, in a few lines: the system's message when
  // korva could not be started, korva's own message, what the completion
  // code means for the status line, a timeout, what its back end says.
  std::string why;
  std::vector<Attempt> attempts;  // every run of the case, the last one's as above
};


// <casefile>.sweep
std::string sweep_folder(const std::string& case_file_path);

// The stable name of a case's files in the sweep folder, without suffix: the
// runid with anything but letters, digits, "-", "_" and "." made "_" (and
// cut short), then a hash of the folder and the runid.
std::string case_key(const std::string& folder_shown, const std::string& runid);
std::string case_key(const CaseFile& file, const Case& c);
// The key of the records written before letter case was passed over on
// Windows: the names hashed as given (case_key itself on posix).
std::string case_key_as_given(const std::string& folder_shown, const std::string& runid);

// The record of a case as the file has it now (folder, runid, words, line),
// with no outcome yet: every record starts here.
Record case_record(const CaseFile& file, const Case& c);
// The record of a case that ended on this machine: its outcome, its times
// and the names of its output files in the sweep folder.
Record ended_record(const CaseFile& file, const Case& c, const Classified& outcome, double start, double wall,
                    long long job);

// Seconds as a record keeps them, to the millisecond: "1767163200.123".
// Records of whole seconds ("1767163200") read as well, and a reader of
// those reads these as their whole seconds.
std::string seconds_text(double seconds);

// Where a case's files live in the sweep folder: the subfolder of its key
// (one of kCaseSubfolders, from the key's hash) and a file name of that
// folder, both relative to the sweep folder. One file per case and a few
// thousand subfolders at most keep every folder small: a million records
// make about a thousand per subfolder. Sweep folders of the older flat
// layout, each case's files in the sweep folder itself, are still read.
constexpr unsigned kCaseSubfolders = 1024;
std::string case_subfolder(const std::string& key);
std::string case_file_name(const std::string& key, const char* suffix);  // "1f3/<key>.out"

// Removes the case's output or error file named in field (relative to
// dir) when it is empty, and clears field: only output that says something
// is kept, and the record tells which.
void drop_if_empty(const std::string& dir, std::string& field);

// The record's text, and the record read back from it (false when it is not
// a record).
std::string record_text(const Record& record);
bool parse_record(const std::string& text, Record& record);

// True when a record can be written in dir (a file of this process is made
// there and removed): found before the first case starts, so that no case's
// work goes unrecorded. False with the message, the system's reason in it,
// in err.
bool records_writable(const std::string& dir, std::string* err);
// Makes the sweep folder dir when it is not there, and checks that records
// can be written in it. False with the message, the system's reason in it,
// in err.
bool make_sweep_folder(const std::string& dir, std::string* err);

// Writes the key's record in the sweep folder dir aside and renames it into
// place (making its subfolder); false on failure.
bool write_record(const std::string& dir, const std::string& key, const Record& record);
// False when there is no readable record, in either layout.
bool read_record(const std::string& dir, const std::string& key, Record& record);

// The record of each case of the file, in its order, showing the case as
// the file has it now; a case without a record (or whose done record is of
// other words) is not_run.
std::vector<Record> read_case_records(const CaseFile& file);

// What every reading of a sweep's records shares, found once: its folder,
// whether that has records of the older layout, and the why of a case that
// has none (sweep_stop.h).
struct SweepRecords {
  std::string dir;
  bool flat = false;
  std::string not_reached;
};
SweepRecords sweep_records(const CaseFile& file);
// Reads the records of file.cases[first] to file.cases[first + count - 1]
// as read_case_records does, on several threads, each into slot(i): a study
// too large to hold every record at once is read a block of kRecordBlock
// at a time (case_view.h).
constexpr std::size_t kRecordBlock = 16384;
using RecordSlot = std::function<Record&(std::size_t i)>;
void read_records(const CaseFile& file, const SweepRecords& sweep, std::size_t first, std::size_t count,
                  const RecordSlot& slot);

}  // namespace sweep
