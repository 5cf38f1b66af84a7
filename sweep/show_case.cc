/*
 * Finds one case of a sweep by line number or runid, and prints what is known of it. The report
 * runs from what was asked for, through the outcome and attempts in the record, to the ends of
 * files read from disk during the call. Most parts with nothing to tell are left out, but the
 * run's own status and log files get a line even when absent.
 */
#include "sweep/show_case.h"

#include <cstdlib>
#include <vector>

#include "platform/platform.h"
#include "sweep/file_text.h"
#include "sweep/paths.h"
#include "sweep/summary.h"
#include "sweep/why.h"

namespace sweep {

namespace {

// The end of a file that show prints: its last lines.
constexpr std::size_t kTailLines = 20;
// Bounds what is asked of a file's end, however long a log has grown. Very long lines can use it
// up before there are kTailLines of them.
constexpr std::size_t kTailBytes = 65536;

// The start of an attempt; its number of seconds when it has no local time.
std::string start_text(long long seconds) {
  const std::string text = local_time_text(seconds);
  return text.empty() ? std::to_string(seconds) : text;
}

void print_indented(std::FILE* out, const std::string& text) {
  for (const std::string& line : split_lines(text)) std::fprintf(out, "    %s\n", line.c_str());
}

// A file's last lines, under its name; "none" when it is not there.
void print_tail(std::FILE* out, const std::string& shown, const std::string& path) {
  // Tested before reading, so that a file not there ("none") is told apart from one with no lines
  // ("empty").
  if (!platform::file_status_ok(path)) {
    std::fprintf(out, "%s: none\n", shown.c_str());
    return;
  }
  std::vector<std::string> lines = split_lines(head_and_tail(path, 0, kTailBytes));
  if (lines.size() > kTailLines) {
    lines.erase(lines.begin(), lines.end() - long(kTailLines));
    std::fprintf(out, "%s, its last %zu lines:\n", shown.c_str(), kTailLines);
  } else {
    std::fprintf(out, "%s:%s\n", shown.c_str(), lines.empty() ? " empty" : "");
  }
  for (const std::string& line : lines) std::fprintf(out, "    %s\n", line.c_str());
}

}  // namespace

bool find_case(const CaseFile& file, const std::string& which, std::size_t& index, std::string* err) {
  // At most nine digits, so that atoi below stays within a 32-bit int. A runid made up of one to
  // nine digits is therefore taken as a line number, while one of ten digits is looked up as a
  // runid.
  const bool number = !which.empty() && which.size() < 10 && which.find_first_not_of("0123456789") == std::string::npos;
  std::vector<std::size_t> found;
  for (std::size_t i = 0; i < file.cases.size(); ++i) {
    const Case& c = file.cases[i];
    if (number ? c.line == std::atoi(which.c_str()) : c.runid == which) found.push_back(i);
  }
  // index is set only here; on either failure it keeps the caller's value and err holds the
  // message.
  if (found.size() == 1) {
    index = found[0];
    return true;
  }
  if (found.empty()) {
    *err = number ? "Error: line " + which + " of " + file.path + " is no korva line"
                  : "Error: no case of " + file.path + " has the runid " + which;
    return false;
  }
  *err = "Error: the runid " + which + " is a case of several folders; name its line:";
  for (const std::size_t i : found) *err += " " + std::to_string(file.cases[i].line);
  return false;
}

// The view is a copy, so the values read below do not reach the caller's. Its c must point to a
// case, and r refers into the copy.
void print_case(std::FILE* out, const CaseFile& file, CaseView view) {
  const Case& c = *view.c;
  const Record& r = view.record;
  const CaseFolder& folder = file.folders[c.folder];
  const std::string sweep_dir = sweep_folder(file.path);
  std::fprintf(out, "line %d: korva %s\n", c.line, words_of(file, c).c_str());
  std::fprintf(out, "folder: %s\n", folder.shown.c_str());
  if (!view.params.empty()) std::fprintf(out, "parameters: %s\n", view.params.c_str());
  if (c.added) std::fprintf(out, "added by a halved step, in %s\n", added_cases_file(file.path).c_str());
  if (view.from) std::fprintf(out, "start case: %s (line %d)\n", view.from->runid.c_str(), view.from->line);
  if (!r.from.empty()) std::fprintf(out, "started from: %s\n", r.from.c_str());
  // Has to come before the loop, which pairs view.values with the names in file.values by
  // position.
  read_case_values(file, std::span<CaseView>(&view, 1));
  for (std::size_t v = 0; v < view.values.size(); ++v)
    std::fprintf(out, "value %s: %s\n", file.values[v].name.c_str(), view.values[v].c_str());
  const std::size_t attempts = attempt_count(view);
  std::fprintf(out, "outcome: %s", outcome_text(shown_state(view), outcome_note(view)).c_str());
  if (attempts > 1) std::fprintf(out, ", after %zu attempts", attempts);
  std::fprintf(out, "\n");
  // A start of zero means that no start was recorded, so there is no exit, wall time or host to
  // print.
  if (r.start) {
    std::fprintf(out, "exit %s, code %s, run type %s, wall %.1f s, host %s\n",
                 r.exit_status.empty() ? "-" : r.exit_status.c_str(), r.code.empty() ? "-" : r.code.c_str(),
                 r.run_type.empty() ? "none" : r.run_type.c_str(), r.wall, r.host.c_str());
  }
  for (std::size_t i = 0; i < r.attempts.size(); ++i) {
    const Attempt& a = r.attempts[i];
    std::fprintf(out, "attempt %zu: %s, started %s\n", i + 1, outcome_name(a.outcome), start_text(a.start).c_str());
    print_indented(out, a.why);
  }
  // Each listed attempt has printed its own start above; this line serves a record that has a
  // start but no list.
  if (r.attempts.empty() && r.start) std::fprintf(out, "started %s\n", start_text(r.start).c_str());
  if (!r.why.empty()) {
    std::fprintf(out, "why:\n");
    print_indented(out, r.why);
  }
  if (!r.out.empty()) print_tail(out, "korva's output " + in_dir(sweep_dir, r.out), in_dir(sweep_dir, r.out));
  if (!r.err.empty()) print_tail(out, "korva's error " + in_dir(sweep_dir, r.err), in_dir(sweep_dir, r.err));
  // Two spellings of one file: folder.path to open it, folder.shown for the heading.
  const std::string run_file = in_dir(folder.path, c.runid);
  const std::string shown_file = in_dir(folder.shown, c.runid);
  print_tail(out, shown_file + ".sta", run_file + ".sta");
  // The log of a run that did not come to its end keeps its working name.
  const bool ended = platform::file_status_ok(run_file + ".log") || !platform::file_status_ok(run_file + ".log2");
  // With both logs there, .log is printed; with neither, the line reads as the runid with ".log:
  // none".
  print_tail(out, shown_file + (ended ? ".log" : ".log2"), run_file + (ended ? ".log" : ".log2"));
}

}  // namespace sweep
