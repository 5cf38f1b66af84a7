/*
 * Turns the ksweep command line into one of its three commands and returns the process's exit
 * status. sweep_main reads the command word and hands argc and argv on whole, so each command
 * begins its own arguments at argv[2]. Run and status share parse_args and both start from the
 * case file and the records kept for it; run uses those records to choose what is left to do, then
 * learns of each ended case through a callback that feeds the closing table and totals. List reads
 * no case file and only sorts its arguments into patterns and korva words.
 */
#include "sweep/sweep_command.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/text_compare.h"
#include "platform/platform.h"
#include "platform/pool.h"
#include "sweep/case_file.h"
#include "sweep/list_inputs.h"
#include "sweep/record.h"
#include "sweep/report.h"
#include "sweep/run_cases.h"

namespace {

constexpr int kExitAllDone = 0;
// Returned for every error too, and for a call with no command, so a script cannot tell a failed
// case from a mistyped option by the status alone.
constexpr int kExitNotAllDone = 1;

// The text is a printf format whose single %u takes processor_count(), so a percent sign added to
// the text has to be doubled.
void print_usage(std::FILE* out) {
  std::fprintf(out,
               "Usage: ksweep run CASEFILE [/jobs=N] [/timeout=SECONDS] [/all]\n"
               "       ksweep status CASEFILE [/failed] [/tsv] [/casefile]\n"
               "       ksweep list PATTERN... [korva words]\n"
               "\n"
               "A case file holds korva lines, one case each (the words after korva, as\n"
               "typed in a command window), and cd lines (the folder of the lines after\n"
               "them, relative to the one before; the first lines run in the case file's\n"
               "folder). Blank lines and lines that begin with # are passed over.\n"
               "\n"
               "run     runs each case that has no done record with the same words, as the\n"
               "        korva beside ksweep, in its folder, and keeps its record and its\n"
               "        output in CASEFILE.sweep\n"
               "  /jobs=N            at most N cases at once (default: the processors, %u)\n"
               "  /timeout=SECONDS   interrupts a case still running after SECONDS\n"
               "  /all               runs every case again\n"
               "status  prints every case with its outcome, and the totals\n"
               "  /failed            only the cases that are not done\n"
               "  /tsv               tab-separated lines, for scripts and spreadsheets\n"
               "  /casefile          a case file of the cases that are not done\n"
               "list    prints a case file for the input files that the patterns (* and ?)\n"
               "        match: a cd to each file's folder and a korva line with its name,\n"
               "        followed by the korva words (from the first word that begins with /)\n"
               "\n"
               "Exit status: 0 when every case is done, 1 otherwise or after an error; an\n"
               "interrupted run ends as an interrupted korva does.\n",
               platform::processor_count());
}

// "/name=value" or "/name": true when argument names the option; value is
// what follows "=" (has_value false when there is none).
bool take_option(const std::string& argument, const char* name, std::string& value, bool& has_value) {
  const std::string n = name;
  if (!starts_ignoring_case(argument, n)) return false;
  if (argument.size() == n.size()) {
    has_value = false;
    return true;
  }
  // "/jobs=4" has '=' at index 5 and gives "4"; "/jobs4" has '4' there and is not this option.
  // "/jobs=" matches with an empty value, which whole_number then refuses.
  if (argument[n.size()] != '=') return false;
  has_value = true;
  value = argument.substr(n.size() + 1);
  return true;
}

// Digits alone pass, so signs, blanks and fractions are refused. At most 18 digits always fit a
// long long, which keeps atoll from overflowing before the range is checked.
bool whole_number(const std::string& text, long long low, long long high, long long& number) {
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  number = std::atoll(text.c_str());
  return number >= low && number <= high;
}

// A jobs of 0 means not given: parse_args accepts no number below 1, so 0 cannot come from the
// user.
struct SweepArgs {
  std::string case_file;
  unsigned jobs = 0;
  double timeout = 0;
  bool all = false;
  bool failed = false;
  bool tsv = false;
  bool case_list = false;
};

// The case file and the options the command allows. False after a message.
bool parse_args(int argc, const char* const* argv, bool run, SweepArgs& args) {
  // The run flag guards each option, so /tsv after run or /jobs after status falls through to the
  // unrecognized option. When /jobs or /timeout is repeated, the last one holds.
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    std::string value;
    bool has_value = false;
    long long number = 0;
    if (a.empty() || a[0] != '/') {
      if (!args.case_file.empty()) {
        std::fprintf(stderr, "Error: one case file only: %s\n", a.c_str());
        return false;
      }
      args.case_file = a;
    } else if (run && take_option(a, "/jobs", value, has_value)) {
      if (!has_value || !whole_number(value, 1, 100000, number)) {
        std::fprintf(stderr, "Error: /jobs needs a whole number from 1 to 100000: %s\n", a.c_str());
        return false;
      }
      args.jobs = unsigned(number);
    } else if (run && take_option(a, "/timeout", value, has_value)) {
      if (!has_value || !whole_number(value, 1, 100000000, number)) {
        std::fprintf(stderr, "Error: /timeout needs a whole number of seconds, at least 1: %s\n", a.c_str());
        return false;
      }
      args.timeout = double(number);
    } else if (run && equal_ignoring_case(a, "/all")) {
      args.all = true;
    } else if (!run && equal_ignoring_case(a, "/failed")) {
      args.failed = true;
    } else if (!run && equal_ignoring_case(a, "/tsv")) {
      args.tsv = true;
    } else if (!run && equal_ignoring_case(a, "/casefile")) {
      args.case_list = true;
    } else {
      std::fprintf(stderr, "Error: unrecognized option: %s\n", a.c_str());
      return false;
    }
  }
  if (args.case_file.empty()) {
    std::fprintf(stderr, "Error: no case file given\n");
    return false;
  }
  return true;
}

int status_command(int argc, const char* const* argv) {
  SweepArgs args;
  CaseFile file;
  if (!parse_args(argc, argv, false, args) || !read_case_file(args.case_file, file)) return kExitNotAllDone;
  const std::vector<Record> records = read_case_records(file);
  // Points into records, which therefore must stay unchanged and alive until the printing is over.
  std::vector<const Record*> shown;
  std::size_t counts[kOutcomeCount] = {};
  for (const Record& r : records) {
    ++counts[int(r.outcome)];
    // Counted before this filter, so the totals and the exit status cover the whole file even when
    // /failed shows only a part.
    if (!(args.failed || args.case_list) || r.outcome != Outcome::done) shown.push_back(&r);
  }
  // /casefile wins over /tsv when both are given. The totals line goes with the table alone, which
  // keeps it out of output that is read by a program.
  if (args.case_list)
    print_case_file(stdout, shown);
  else if (args.tsv)
    print_tsv(stdout, shown);
  else {
    std::vector<TableRow> rows;
    for (const Record* r : shown) rows.push_back(table_row(*r));
    print_table(stdout, rows);
    std::printf("%s\n", totals_line(records.size(), counts).c_str());
  }
  return counts[int(Outcome::done)] == records.size() ? kExitAllDone : kExitNotAllDone;
}

// korva, from the folder of ksweep's own program file.
std::string korva_beside() {
  const std::string self = platform::own_program_file();
  // A backslash may be part of a file name where '/' is the separator, so it cuts only on the
  // other systems. "/opt/bin/ksweep" is cut at 8, and the folder keeps its last separator:
  // "/opt/bin/". With no separator the result is empty, which run_command reports as an error.
  const std::size_t cut = self.find_last_of(platform::kNativeSeparator == '/' ? "/" : "\\/");
  if (cut == std::string::npos) return "";
  return self.substr(0, cut + 1) + "korva" + platform::kProgramSuffix;
}

struct Console {
  bool terminal = false;
  std::size_t shown = 0;  // length of the progress line on the screen
};

// The carriage return writes over the line before, and blanks cover what a shorter text would
// leave: after 20 characters, a text of 17 gets 3 blanks. The flush is needed because no line end
// follows to push the text out.
void show_progress(Console& console, const std::string& text) {
  std::string line = "\r" + text;
  if (text.size() < console.shown) line += std::string(console.shown - text.size(), ' ');
  console.shown = text.size();
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
}

// Does nothing when no progress line is up, so it may be called at any time, also when the output
// is no terminal.
void clear_progress(Console& console) {
  if (console.shown == 0) return;
  std::printf("\r%s\r", std::string(console.shown, ' ').c_str());
  console.shown = 0;
}

int run_command(int argc, const char* const* argv) {
  SweepArgs args;
  CaseFile file;
  if (!parse_args(argc, argv, true, args) || !read_case_file(args.case_file, file)) return kExitNotAllDone;

  RunSettings settings;
  settings.korva = korva_beside();
  // Checked before the sweep folder is made, so that a missing korva leaves no new folder behind.
  if (settings.korva.empty() || !platform::file_status_ok(settings.korva)) {
    std::fprintf(stderr, "Error: no korva beside ksweep: %s\n", settings.korva.c_str());
    return kExitNotAllDone;
  }
  const std::string dir = sweep_folder(file.path);
  if (!platform::make_directory(dir) || !platform::absolute_path(dir, settings.sweep_dir)) {
    std::fprintf(stderr, "Error: cannot make the sweep folder %s\n", dir.c_str());
    return kExitNotAllDone;
  }
  settings.jobs = args.jobs ? args.jobs : platform::processor_count();
  settings.timeout = args.timeout;

  // What is done stays done: only the rest runs, unless /all.
  std::vector<std::size_t> subset;
  std::vector<TableRow> ended;  // the cases that did not end done
  std::size_t counts[kOutcomeCount] = {};
  {
    // The loop pairs before[i] with file.cases[i], so it needs one record a case in the file's
    // order. The block lets these records go before the run starts.
    const std::vector<Record> before = read_case_records(file);
    for (std::size_t i = 0; i < file.cases.size(); ++i) {
      if (!args.all && before[i].outcome == Outcome::done)
        ++counts[int(Outcome::done)];
      else
        subset.push_back(i);
    }
  }
  // Taken now because on_end adds to the same count during the run. With /all it is 0, and nothing
  // is said.
  const std::size_t skipped = counts[int(Outcome::done)];
  if (skipped > 0) std::printf("%zu of %zu cases done before, %zu to run\n", skipped, file.cases.size(), subset.size());

  platform::take_interrupts_in_wait();
  Console console;
  console.terminal = platform::output_is_terminal();
  bool all_written = true;
  // Changes the counts and ended without a lock, so calls to it must not overlap.
  const CaseEnded on_end = [&](const Case&, const Record& record, bool written, const RunProgress&) {
    ++counts[int(record.outcome)];
    if (record.outcome != Outcome::done) ended.push_back(table_row(record));
    if (!written) {
      // Later runs go by the records, so a case whose record was not written keeps the exit status
      // from being 0 even if it ended done.
      all_written = false;
      clear_progress(console);
      std::fprintf(stderr, "Error: cannot write the record of line %d in %s\n", record.line, dir.c_str());
    }
    if (!console.terminal) std::printf("%s\n", finished_line(record).c_str());
  };
  const RunTick on_tick = [&](const RunProgress& progress) {
    show_progress(console, progress_text(progress, platform::monotonic_seconds()));
  };
  // Without a terminal the tick is left empty and on_end prints a line for each ended case
  // instead, so no carriage returns go into a file or pipe.
  const int interrupt = run_cases(file, subset, settings, on_end, console.terminal ? on_tick : RunTick());
  clear_progress(console);

  if (!ended.empty()) {
    // Cases running side by side end in any order; the table follows the lines of the case file.
    std::sort(ended.begin(), ended.end(), [](const TableRow& a, const TableRow& b) { return a.line < b.line; });
    print_table(stdout, ended);
  }
  std::size_t finished = 0;
  // Starts at 1 to leave out the slot of not_run, which is then set to whatever remains. Of 10
  // cases, 3 done before, 4 done now and 1 failed make 8 finished and 2 not run, so the totals add
  // up to the file's cases.
  for (int i = 1; i < kOutcomeCount; ++i) finished += counts[i];
  counts[int(Outcome::not_run)] = file.cases.size() - finished;
  std::printf("%s\n", totals_line(file.cases.size(), counts).c_str());
  // Acted on only here, after the table and totals, so that an interrupted run still tells what it
  // did.
  if (interrupt) platform::end_by_interrupt(interrupt);
  return all_written && counts[int(Outcome::done)] == file.cases.size() ? kExitAllDone : kExitNotAllDone;
}

int list_command(int argc, const char* const* argv) {
  std::vector<std::string> patterns, words;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    // The first word that begins with / ends the patterns; everything after it is a korva word,
    // with or without a slash. "*.inp /x y" gives one pattern and the words "/x" and "y".
    if (words.empty() && (a.empty() || a[0] != '/'))
      patterns.push_back(a);
    else
      words.push_back(a);
  }
  if (patterns.empty()) {
    std::fprintf(stderr, "Error: no pattern given\n");
    return kExitNotAllDone;
  }
  return print_input_list(stdout, patterns, words) ? kExitAllDone : kExitNotAllDone;
}

}  // namespace

int sweep_main(int argc, const char* const* argv) {
  // Has to come before argv[1] is read. The usage is the same as for /help, but the status is 1,
  // since nothing was asked for.
  if (argc < 2) {
    print_usage(stdout);
    return kExitNotAllDone;
  }
  const std::string command = argv[1];
  if (command == "/?" || command == "?" || equal_ignoring_case(command, "/help")) {
    print_usage(stdout);
    return kExitAllDone;
  }
  if (equal_ignoring_case(command, "run")) return run_command(argc, argv);
  if (equal_ignoring_case(command, "status")) return status_command(argc, argv);
  if (equal_ignoring_case(command, "list")) return list_command(argc, argv);
  std::fprintf(stderr, "Error: unknown command %s (run, status or list)\n", command.c_str());
  return kExitNotAllDone;
}
