// The bookkeeping around the engine run: the completion-code file
// <runid>.cod, the status file <runid>.sta, the stale results of an earlier
// run, the report and the script-input files.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"
#include "xeq/run_options.h"

// What the engine left in <runid>.cod, or the defaults.
struct CompletionCodes {
  int code = 32;         // KORCOD=
  int run_type = -99;    // KORRTYP=
  int script_flag = -1;  // KORIKSF=
};

// Seeds <runid>.cod, removes the stale results, keeps <runid>.inx as
// <runid>.nin and writes the begin line of <runid>.sta.
void prepare_status_files(const std::string& runid, const std::string& input_stem, const RunOptions& options);

// The report parts <runid>.rp1 and <runid>.rp2 as they stood before the
// engine started.
struct ReportPartStamps {
  platform::FileStamp part1;
  platform::FileStamp part2;
};
ReportPartStamps stamp_report_parts(const std::string& runid);

// Joins the report from the parts this run's engine wrote (those not as they
// stood in before), reads <runid>.cod, rotates the script-input files and
// writes the final status line; the last three only when <runid>.cod is there.
void finish_status_files(const std::string& runid, const std::string& input_stem, const std::string& input_ext,
                         const ReportPartStamps& before);

// Takes the values of the keys found in one piece of a line (later pieces
// override earlier ones).
void scan_completion_codes(std::string_view piece, CompletionCodes& codes);

// Reads a completion-code file in pieces of at most 255 characters; the
// defaults when it cannot be opened.
CompletionCodes read_completion_codes(const std::string& path);

// The status letter of the final line, '3' or 'F', or 0 for no line.
char final_status_letter(int run_type, int code);
