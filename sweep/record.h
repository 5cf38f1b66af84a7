// The records of a sweep: one small file per case in <casefile>.sweep/,
// written aside and renamed into place, so that many processes (and many
// hosts on one shared file system) never write into the same file.
//
// A record is lines of key, tab, value; in values a backslash, tab, line
// feed and carriage return are written \\ \t \n \r. Unknown keys are passed
// over, so later versions may add keys.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sweep/case_file.h"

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
  // A case of a sweep on Slurm, from what Slurm says of its array task; never
  // in a record file.
  pending,
  running,
  lost,  // its task ended without writing its record
};
constexpr int kOutcomeCount = int(Outcome::lost) + 1;

// "done", "failed", "no status", ...; "not run" for not_run.
const char* outcome_name(Outcome outcome);
// False for a name that is none of them.
bool outcome_from_name(const std::string& name, Outcome& outcome);

struct Record {
  std::string folder;  // as shown
  std::string runid;
  std::string words;
  int line = 0;
  Outcome outcome = Outcome::not_run;
  std::string exit_status;  // as a shell sees it; empty when korva did not start
  std::string code;         // completion code from <runid>.cod; empty when none was read
  std::string run_type;
  long long start = 0;  // seconds since 1970
  double wall = 0;      // seconds
  std::string host;
  std::string out;  // file names in the sweep folder
  std::string err;
  long long job = 0;      // the Slurm job whose array task ran the case; 0 for none
  std::string digest;     // of the files korva read for the case, as the case started
  std::string scheduler;  // Slurm's state of that task (shown, never written)
  std::string params;     // the case's parameters, "T=300 P=1" (shown, never written)
};

// <casefile>.sweep
std::string sweep_folder(const std::string& case_file_path);

// The stable name of a case's files in the sweep folder, without suffix: the
// runid with anything but letters, digits, "-", "_" and "." made "_" (and
// cut short), then a hash of the folder and the runid.
std::string case_key(const std::string& folder_shown, const std::string& runid);

// The record's text, and the record read back from it (false when it is not
// a record).
std::string record_text(const Record& record);
bool parse_record(const std::string& text, Record& record);

// Calls take(line) for each line of text after the first, which must be
// first_line; a line ends with "\n" or "\r\n". False when the first line is
// another or take returns false. The sweep's own files all read this way.
template <typename Take>
bool for_each_line_after(std::string_view text, std::string_view first_line, Take take) {
  bool first = true;
  for (std::size_t from = 0; from < text.size();) {
    std::size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(from, end - from);
    from = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (first) {
      if (line != first_line) return false;
      first = false;
    } else if (!take(line)) {
      return false;
    }
  }
  return !first;
}

// A value with \\, tab, line feed and carriage return escaped, and back.
std::string escape_value(const std::string& value);
std::string unescape_value(std::string_view value);

// Writes text to path under a name of this host and process first, and
// renames it into place; false on failure.
bool write_aside(const std::string& path, const std::string& text);

// Writes <dir>/<key>.rec aside and renames it into place; false on failure.
bool write_record(const std::string& dir, const std::string& key, const Record& record);
// False when there is no readable record.
bool read_record(const std::string& dir, const std::string& key, Record& record);

// The record of each case of the file, in its order, showing the case as
// the file has it now; a case without a record (or whose done record is of
// other words) is not_run.
std::vector<Record> read_case_records(const CaseFile& file);
// The same for file.cases[from] to file.cases[to - 1] alone.
std::vector<Record> read_case_records(const CaseFile& file, std::size_t from, std::size_t to);

// True when a record means the case need not run again.
bool record_is_done(const Record& record, const Case& c, const CaseFile& file);
