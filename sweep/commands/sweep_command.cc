/*
 * Runs the ksweep program: sweep_main picks a command by its first word, and the command parses
 * the rest, does its work and returns the exit status. parse_args serves the commands on one case
 * file, while list and task read their own words. Run and task meet in run_plan, which runs and
 * records cases; submit hands cases to Slurm and learns of their end by reading records and
 * Slurm's states. Failures are printed where they are met, and false or status 1 is passed up. The
 * sweep lock is held by run and submit, not by the tasks.
 */
#include "sweep/commands/sweep_command.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/text_compare.h"
#include "platform/child.h"
#include "platform/platform.h"
#include "sweep/answer_table.h"
#include "sweep/case_file.h"
#include "sweep/case_file_out.h"
#include "sweep/disk_recorder.h"
#include "sweep/case_view.h"
#include "sweep/slurm/claim.h"
#include "sweep/study/grid.h"
#include "sweep/korva_runner.h"
#include "sweep/study/list_inputs.h"
#include "sweep/plan.h"
#include "sweep/progress.h"
#include "sweep/retry.h"
#include "sweep/record.h"
#include "sweep/page/report_file.h"
#include "sweep/paths.h"
#include "sweep/run_cases.h"
#include "sweep/show_case.h"
#include "sweep/slurm/slurm_files.h"
#include "sweep/slurm/slurm_job.h"
#include "sweep/slurm/slurm_submit.h"
#include "sweep/slurm/slurm_tools.h"
#include "sweep/summary.h"
#include "sweep/sweep_lock.h"
#include "sweep/slurm/sweep_state.h"
#include "sweep/sweep_stop.h"
#include "xeq/command_line.h"

namespace sweep {

namespace {

// A refused command line and a sweep with cases not done both give 1, so a script cannot tell them
// apart by the status alone.
constexpr int kExitAllDone = 0;
constexpr int kExitNotAllDone = 1;

// The whole text is one printf format: a percent sign in it must be doubled, and the two values at
// the end belong to %u in /jobs and %.0f in /timeout-grace, in that order.
void print_usage(std::FILE* out) {
  std::fprintf(out,
               "Usage: ksweep run CASEFILE [/jobs=N] [/timeout=SECONDS] [/timeout-grace=SECONDS]\n"
               "                  [/all] [/report[=FILE]] [/refresh=SECONDS] [retries] [/halt=...]\n"
               "       ksweep status CASEFILE [/failed] [/tsv] [/casefile [/out=FILE]]\n"
               "       ksweep show CASEFILE LINE|RUNID\n"
               "       ksweep report CASEFILE [/out=FILE] [/refresh=SECONDS]\n"
               "       ksweep list PATTERN... [/out=FILE] [korva words]\n"
               "       ksweep grid TEMPLATE PARAMETERS... [/into=FOLDER] [/runid=PATTERN]\n"
               "                   [/out=FILE] [korva words]\n"
               "       ksweep table CASEFILE [/csv] [/tsv] [/json]\n"
               "       ksweep submit CASEFILE [/tasks=M] [/limit=K] [/jobs=J] [/all] [/wait]\n"
               "                     [/report[=FILE]] [/refresh=SECONDS] [/timeout-grace=SECONDS]\n"
               "                     [retries] [/halt=...] [-- sbatch words...]\n"
               "       ksweep cancel CASEFILE\n"
               "\n"
               "A case file holds korva lines, one case each (the words after korva, as\n"
               "typed in a command window), and cd lines (the folder of the lines after\n"
               "them, relative to the one before; the first lines run in the case file's\n"
               "folder). Blank lines and lines that begin with # are passed over.\n"
               "\"param NAME=VALUE...\" gives the parameters of the korva line after it.\n"
               "The case files that list, grid and status /casefile write have their cd\n"
               "lines lead from the folder of the file they go to (/out=FILE, or the file\n"
               "standard output is redirected into), else from the working folder.\n"
               "\n"
               "run     runs each case that is not done, as the korva beside ksweep, in its\n"
               "        folder, and keeps its record and its output in CASEFILE.sweep; a case\n"
               "        is done when it has a done record of its words and its input files\n"
               "        as they are now (for every command)\n"
               "  /jobs=N            at most N cases at once (default: the processors, %u)\n"
               "  /timeout=SECONDS   interrupts a case still running after SECONDS\n"
               "  /timeout-grace=SECONDS  ends outright a case that has not stopped that\n"
               "                     long after its interrupt (its timeout, Ctrl-C or a\n"
               "                     termination request; default %.0f)\n"
               "  /all               runs every case again\n"
               "  /retries=N         runs a case whose outcome is transient up to N times more\n"
               "  /retry-wait=SECONDS  the wait before its second attempt (default 10),\n"
               "                     doubling for each one after\n"
               "  /retry-on=OUTCOME,...  the outcomes that run again (default: busy,\n"
               "                     not started, interrupted (not by ksweep), and lost on Slurm)\n"
               "  /halt=K, /halt=P%%  starts no case once K cases (P %% of the file's) ended\n"
               "                     not done; without it a sweep whose first 10 attempts\n"
               "                     all end fatal or not started for one reason stops;\n"
               "                     /halt=none never stops\n"
               "  /report[=FILE]     rewrites the page of report as cases end\n"
               "status  prints every case with its outcome, attempts and why, and the\n"
               "        totals; a case whose record is of other words or input files shows\n"
               "        as changed; the cases of a submitted sweep that have no record yet\n"
               "        show as pending or running, or lost (with Slurm's state) when their\n"
               "        task ended without one\n"
               "  /failed            only the cases that are not done\n"
               "  /tsv               tab-separated lines, for scripts and spreadsheets\n"
               "  /casefile          a case file of the cases that are not done\n"
               "  /out=FILE          writes that case file into FILE, whole or not at all\n"
               "show    prints one case, by its line number or runid: its line, folder and\n"
               "        record with every attempt, korva's output and error, and the end of\n"
               "        the run's status and log files\n"
               "report  writes the sweep as one web page: its outcomes, a timeline, the wall\n"
               "        times, the cases not done and a table of all (and that table as CSV\n"
               "        beside it)\n"
               "  /out=FILE          the page (default CASEFILE.sweep/report.html)\n"
               "  /refresh=SECONDS   the page reloads itself in the browser that often\n"
               "list    prints a case file for the input files that the patterns (* and ?)\n"
               "        match: a cd to each file's folder and a korva line with its name,\n"
               "        followed by the korva words (from the first korva option)\n"
               "  /out=FILE          writes the case file into FILE, whole or not at all\n"
               "grid    writes one input per case from a template, its placeholders {NAME}\n"
               "        filled ({{ and }} are braces), and prints a case file with each case's\n"
               "        parameters on a param line before its korva line\n"
               "  NAME=v1,v2,...     a list of values; NAME=FROM:TO:STEP a range (300:400:25)\n"
               "  FILE.csv, FILE.tsv a table: a header line of names, then a case per row\n"
               "                     (several lists and tables: every combination)\n"
               "  /into=FOLDER       where the inputs go (default: the template's folder),\n"
               "                     made when missing; its placeholders filled per case:\n"
               "                     /into=T{T} puts each case in the folder of its T\n"
               "  /runid=PATTERN     the runids, with placeholders (default: the template's\n"
               "                     name and the case number)\n"
               "  /out=FILE          writes the case file into FILE, keeping its value lines\n"
               "table   prints a row per case: line, folder, runid, the parameters, outcome,\n"
               "        attempts, code, runtype, wall, host, and the values that the case\n"
               "        file's lines \"value NAME FILE TEXT [/last]\" read: the number after\n"
               "        TEXT on the first (or last) line holding it in the run's <runid>.FILE\n"
               "  /csv /tsv /json    CSV (the default), tab-separated, or a JSON object a line\n"
               "submit  puts the cases that are not done (or queued) on Slurm as one job\n"
               "        array (posix only); prints the job id and records it in CASEFILE.sweep\n"
               "  /tasks=M           at most M array tasks, each running its block of the\n"
               "                     cases (default: as many tasks as the partition's CPUs\n"
               "                     run at once, each taking its next case as it goes)\n"
               "  /limit=K           at most K tasks at once\n"
               "  /jobs=J            cases at once within a task (default 1)\n"
               "  /all               submits every case again\n"
               "  /wait              waits until the array ends, with the progress of run;\n"
               "                     with /retries=N, submits the cases that end lost again\n"
               "  retries, /halt, /timeout-grace  as for run, within each task\n"
               "  /report[=FILE]     writes the page of report, and rewrites it while waiting\n"
               "  -- sbatch words    passed to sbatch unchanged (--partition=..., --time=...)\n"
               "cancel  cancels the submitted jobs of the sweep that are queued or running\n"
               "\n"
               "Exit status: 0 when every case is done, 1 otherwise or after an error; an\n"
               "interrupted run ends as an interrupted korva does.\n",
               platform::processor_count(), kDefaultGrace);
}

// "/name=value" or "/name": true when argument names the option; value is
// what follows "=" (has_value false when there is none).
bool take_option(const std::string& argument, const char* name, std::string& value, bool& has_value) {
  const std::string n = name;
  // The name may still be the start of a longer one, so what follows it decides.
  // "/timeout-grace=5" begins with "/timeout", but the next character is "-", so it is not taken
  // as /timeout.
  if (!starts_ignoring_case(argument, n)) return false;
  if (argument.size() == n.size()) {
    // value keeps whatever it held before, so callers must look at has_value first.
    has_value = false;
    return true;
  }
  if (argument[n.size()] != '=') return false;
  has_value = true;
  // "/out=" gives an empty value with has_value true; callers that need text must test for both.
  value = argument.substr(n.size() + 1);
  return true;
}

// Digits only: a sign, a space or a decimal point is refused, while leading zeros pass ("007" is
// 7). At most 18 digits fit a long long, so atoll cannot overflow. number is written even when it
// lies outside low to high, so it counts only when the result is true.
bool whole_number(const std::string& text, long long low, long long high, long long& number) {
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  number = std::atoll(text.c_str());
  return number >= low && number <= high;
}

// Every option name of ksweep's commands.
constexpr const char* kOptionNames[] = {"/jobs",   "/timeout",    "/all",     "/failed", "/tsv",     "/casefile",
                                        "/tasks",  "/limit",      "/wait",    "/report", "/refresh", "/out",
                                        "/retries", "/retry-wait", "/retry-on", "/halt", "/timeout-grace"};

// Asks for the name only: "/jobs=abc" is an option too, and its bad value is told of later.
// parse_args sorts options from file names with this, so a new option needs its name in
// kOptionNames as well as a branch there.
bool is_sweep_option(const std::string& word) {
  std::string value;
  bool has_value = false;
  for (const char* name : kOptionNames)
    if (take_option(word, name, value, has_value)) return true;
  return false;
}

// The arguments of several commands in one struct; each command reads the fields that its own
// options can set. A zero in jobs, timeout, tasks or limit means "not given", which works because
// their rules start at 1.
struct SweepArgs {
  std::string case_file;
  // Each command puts in its own default for 0: run takes the processor count, submit takes 1.
  unsigned jobs = 0;
  double timeout = 0;
  bool all = false;
  bool failed = false;
  bool tsv = false;
  bool case_list = false;
  std::string out;  // status /casefile: the file it goes to, or empty
  std::size_t tasks = 0;
  std::size_t limit = 0;
  bool wait = false;
  std::vector<std::string> sbatch_words;  // after "--"
  // Starts as the default policy, so that /retry-wait or /retry-on alone changes one part and
  // leaves the others.
  RetryPolicy retry = default_retry_policy();
  HaltRule halt;
  double grace = kDefaultGrace;
  // The words as typed, not their values: a task parses them again with the same take_task_option,
  // so submit and task read them alike.
  std::vector<std::string> task_words;  // the options of take_task_option, as the tasks take them
  std::string which;                    // show: the line or runid
  bool report = false;                  // run and submit rewrite the page as cases end
  PageSettings page;
};

// Tells parse_args which options to let through.
enum class Command { run, status, submit, cancel, show, report };

// A whole number option and the message for a bad value.
struct NumberRule {
  const char* name;
  // Both ends are allowed values.
  long long low;
  long long high;
  const char* needs;
};
// The limits are also what makes the later casts fit: 100000 jobs in an unsigned, 86400 seconds of
// refresh in an int. The message repeats the limits by hand and must change with them.
constexpr NumberRule kJobsRule{"/jobs", 1, 100000, "/jobs needs a whole number from 1 to 100000"};
constexpr NumberRule kTimeoutRule{"/timeout", 1, 100000000, "/timeout needs a whole number of seconds, at least 1"};
constexpr NumberRule kTasksRule{"/tasks", 1, 100000000, "/tasks needs a whole number, at least 1"};
constexpr NumberRule kLimitRule{"/limit", 1, 100000000, "/limit needs a whole number, at least 1"};
// Zero is allowed here, unlike for /jobs: it asks for no second attempt.
constexpr NumberRule kRetriesRule{"/retries", 0, 100, "/retries needs a whole number from 0 to 100"};
constexpr NumberRule kRetryWaitRule{"/retry-wait", 0, 86400, "/retry-wait needs a whole number of seconds from 0 to 86400"};
constexpr NumberRule kGraceRule{"/timeout-grace", 0, 86400,
                                "/timeout-grace needs a whole number of seconds from 0 to 86400"};
constexpr NumberRule kRefreshRule{"/refresh", 1, 86400, "/refresh needs a whole number of seconds from 1 to 86400"};

// True when argument names the option; its value is then in number, or ok
// is false after the message.
bool take_number(const std::string& argument, const NumberRule& rule, long long& number, bool& ok) {
  // The result says whether the option was recognized, not whether its value was good. A caller
  // must test ok before it uses number; the true result stops its chain of tests, so a bad value
  // is told of once and not again as an unknown option.
  std::string value;
  bool has_value = false;
  if (!take_option(argument, rule.name, value, has_value)) return false;
  // The bare name is an error as well: "/jobs" has no value, so whole_number is not asked.
  ok = has_value && whole_number(value, rule.low, rule.high, number);
  if (!ok) std::fprintf(stderr, "Error: %s: %s\n", rule.needs, argument.c_str());
  return true;
}

// True when argument is one of the options of retries, the halt and the
// grace, which run, submit and a task take alike; ok false after its
// message.
bool take_task_option(const std::string& a, SweepArgs& args, bool& ok) {
  // Each test needs the full name followed by "=" or the end, so /retries, /retry-wait and
  // /retry-on cannot be taken for one another, whatever the order of the branches.
  long long number = 0;
  std::string value;
  bool has_value = false;
  if (take_number(a, kGraceRule, number, ok)) {
    args.grace = double(number);
  } else if (take_number(a, kRetriesRule, number, ok)) {
    args.retry.retries = std::size_t(number);
  } else if (take_number(a, kRetryWaitRule, number, ok)) {
    args.retry.first_wait = double(number);
  } else if (take_option(a, "/retry-on", value, has_value)) {
    std::string bad;
    ok = has_value && parse_retry_on(value, args.retry, bad);
    if (!ok)
      std::fprintf(stderr, "Error: /retry-on needs outcomes a case can end with, separated by commas: %s\n",
                   a.c_str());
  } else if (take_option(a, "/halt", value, has_value)) {
    ok = has_value && parse_halt(value, args.halt);
    if (!ok) std::fprintf(stderr, "Error: /halt needs a number of cases, a percentage (10%%) or none: %s\n", a.c_str());
  } else {
    // Not one of these options: ok and args are untouched, and the caller goes on to its next
    // test.
    return false;
  }
  // A refused word is left out, so task_words holds only what has parsed here and will parse in
  // the task.
  if (ok) args.task_words.push_back(a);
  return true;
}

// The case file and the options the command allows. False after a message.
bool parse_args(int argc, const char* const* argv, Command command, SweepArgs& args) {
  // Each option's branch asks for the command first. "ksweep status study.txt /jobs=4" is
  // therefore refused: /jobs is a known option and so no file name, but its branch is closed to
  // status and the last one calls it unrecognized.
  const bool run = command == Command::run, status = command == Command::status, submit = command == Command::submit;
  const bool show = command == Command::show;
  const bool report = command == Command::report;
  // argv[0] is the program and argv[1] the command.
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    long long number = 0;
    bool ok = true;
    std::string value;
    bool has_value = false;
    // Tested before all else, since the words after it belong to sbatch and may look like options
    // of ksweep. With "--" as the last word the list is empty.
    if (submit && a == "--") {
      args.sbatch_words.assign(argv + i + 1, argv + argc);
      break;
    }
    // The second plain word of show: in "show study.txt c18" the file is taken first, as case_file
    // is still empty, and c18 then goes here. A third plain word falls to the next branch and its
    // message.
    if (show && !args.case_file.empty() && args.which.empty() && !is_option_word(a, is_sweep_option)) {
      args.which = a;
    } else if (!is_option_word(a, is_sweep_option)) {
      if (!args.case_file.empty()) {
        std::fprintf(stderr, "Error: one case file only: %s\n", a.c_str());
        return false;
      }
      args.case_file = a;
    } else if ((run || submit) && take_number(a, kJobsRule, number, ok)) {
      if (!ok) return false;
      args.jobs = unsigned(number);
    } else if (run && take_number(a, kTimeoutRule, number, ok)) {
      if (!ok) return false;
      args.timeout = double(number);
    } else if (submit && take_number(a, kTasksRule, number, ok)) {
      if (!ok) return false;
      args.tasks = std::size_t(number);
    } else if (submit && take_number(a, kLimitRule, number, ok)) {
      if (!ok) return false;
      args.limit = std::size_t(number);
    } else if ((run || submit) && take_task_option(a, args, ok)) {
      // take_task_option has stored the value already; only the failure is left to handle.
      if (!ok) return false;
    } else if ((run || submit) && equal_ignoring_case(a, "/all")) {
      args.all = true;
    } else if (submit && equal_ignoring_case(a, "/wait")) {
      args.wait = true;
    } else if (status && equal_ignoring_case(a, "/failed")) {
      args.failed = true;
    } else if (status && equal_ignoring_case(a, "/tsv")) {
      args.tsv = true;
    } else if (status && equal_ignoring_case(a, "/casefile")) {
      args.case_list = true;
    } else if ((run || submit || report) && take_number(a, kRefreshRule, number, ok)) {
      if (!ok) return false;
      args.page.refresh = int(number);
    } else if (report && take_option(a, "/out", value, has_value) && has_value && !value.empty()) {
      // The branch wants a value with text in it, so "/out" and "/out=" end as unrecognized
      // options.
      args.page.path = value;
    } else if (status && take_option(a, "/out", value, has_value) && has_value && !value.empty()) {
      args.out = value;
    } else if ((run || submit) && take_option(a, "/report", value, has_value) && !(has_value && value.empty())) {
      // "/report" alone is fine and leaves the path empty for the default page; "/report=" is
      // refused.
      args.report = true;
      if (has_value) args.page.path = value;
    } else {
      std::fprintf(stderr, "Error: unrecognized option: %s\n", a.c_str());
      return false;
    }
  }
  // What must be there is checked after the loop, because options and file may come in any order:
  // "/out=x /casefile" is as good as the reverse.
  if (args.case_file.empty()) {
    std::fprintf(stderr, "Error: no case file given\n");
    return false;
  }
  if (show && args.which.empty()) {
    std::fprintf(stderr, "Error: no case given: a line number or a runid\n");
    return false;
  }
  if (status && !args.out.empty() && !args.case_list) {
    std::fprintf(stderr, "Error: /out goes with /casefile\n");
    return false;
  }
  return true;
}

// A failure's message, on the standard error stream; false.
bool say(const std::string& err) {
  // The false result is what lets callers write "step(&err) || say(err)": a good step skips the
  // message, a failed one prints it and makes the whole false. An empty err prints nothing.
  if (!err.empty()) std::fprintf(stderr, "%s\n", err.c_str());
  return false;
}

bool case_file_read(const std::string& path, CaseFile& file) {
  std::string err;
  return read_case_file(path, file, &err) || say(err);
}

// The view of every case, Slurm's states merged in; false after its
// message.
bool case_views(const CaseFile& file, std::vector<CaseView>& views) {
  std::string err;
  return read_case_views(file, ViewSettings{&slurm_states()}, views, &err) || say(err);
}

// The views of the records as they are now, with no states to merge.
std::vector<CaseView> views_now(const CaseFile& file) {
  // A failed reading is dropped, and the page shows what views holds. It is called while cases
  // run, and a page is no reason to stop them.
  std::vector<CaseView> views;
  std::string none;
  read_case_views(file, ViewSettings{}, views, &none);
  return views;
}

// The command's arguments, its case file and the views of its cases; false
// after a message.
bool read_sweep(int argc, const char* const* argv, Command command, SweepArgs& args, CaseFile& file,
                std::vector<CaseView>& views) {
  // The order is needed: the arguments give the path, and the file gives the cases that the views
  // are of. The first step that fails has printed its message and ends the rest.
  return parse_args(argc, argv, command, args) && case_file_read(args.case_file, file) && case_views(file, views);
}

int exit_status_of(const Tally& tally) { return all_done(tally) ? kExitAllDone : kExitNotAllDone; }

int status_command(int argc, const char* const* argv) {
  SweepArgs args;
  CaseFile file;
  CaseFileOut out;
  std::string err;
  // The output is opened last, so wrong arguments or an unreadable case file leave it alone.
  // Without /casefile it is not opened at all.
  if (!parse_args(argc, argv, Command::status, args) || !case_file_read(args.case_file, file) ||
      (args.case_list && !(open_case_file_out(args.out, out, &err) || say(err))))
    return kExitNotAllDone;
  Tally tally;
  tally.total = file.cases.size();
  ShownCases table;
  const auto show = [&](std::span<CaseView> views) {
    // The block that holds case 0 starts the output. The flag is passed on even if no case of that
    // block is shown.
    const bool first = case_index(file, views.front()) == 0;
    std::vector<const CaseView*> shown;
    for (const CaseView& v : views) {
      // Comes before the filter, so /failed and /casefile narrow what is listed but not the tally
      // that gives the exit status.
      count(tally, v.record.outcome);
      if ((args.failed || args.case_list) && v.record.outcome == Outcome::done) continue;
      // These pointers reach into the block, so they are written out before show returns; the
      // table instead keeps what it needs through add_shown until all blocks are read.
      if (args.case_list || args.tsv) shown.push_back(&v);
      else add_shown(table, file, v);
    }
    if (args.case_list) write_cases(out, file, shown, first);
    else if (args.tsv) print_tsv(stdout, shown, first);
  };
  if (!for_each_case(file, ViewSettings{&slurm_states()}, show, &err)) {
    // Said before the close, which gets the same err and could write over the reason.
    say(err);
    close_case_file_out(out, false, &err);
    return kExitNotAllDone;
  }
  if (args.case_list && !(close_case_file_out(out, true, &err) || say(err))) return kExitNotAllDone;
  if (!args.case_list && !args.tsv) {
    print_shown(stdout, file, table);
    std::printf("%s\n", totals_line(tally).c_str());
  }
  return exit_status_of(tally);
}

// Reads the views of the whole file, as find_case gives a position among all cases. Status 0 means
// that the case was found and printed, not that it is done.
int show_command(int argc, const char* const* argv) {
  SweepArgs args;
  CaseFile file;
  std::vector<CaseView> views;
  if (!read_sweep(argc, argv, Command::show, args, file, views)) return kExitNotAllDone;
  std::size_t index = 0;
  std::string err;
  if (!find_case(file, args.which, index, &err)) {
    say(err);
    return kExitNotAllDone;
  }
  print_case(stdout, file, std::move(views[index]));
  return kExitAllDone;
}

// Writes the page once and prints its path, but the status is that of the sweep: a page written
// well for a sweep with failed cases still gives 1.
int report_command(int argc, const char* const* argv) {
  SweepArgs args;
  CaseFile file;
  std::vector<CaseView> views;
  if (!read_sweep(argc, argv, Command::report, args, file, views)) return kExitNotAllDone;
  // Counted before write_page, which takes the views away.
  const Tally tally = tally_of(views);
  std::string err;
  if (!write_page(file, std::move(views), args.page, &err)) {
    say(err);
    return kExitNotAllDone;
  }
  // Where to point a browser, as written.
  const std::string page = page_path(file, args.page);
  // Starts as the path as given, because the result of absolute_path is not checked.
  std::string shown = page;
  platform::absolute_path(page, shown);
  std::printf("%s\n", shown.c_str());
  return exit_status_of(tally);
}

// The page of /report, rewritten as cases end. While they run it reloads
// itself every kLiveRefreshSeconds unless /refresh says otherwise; the last
// one reloads only with /refresh.
constexpr int kLiveRefreshSeconds = 10;
// What one command keeps between writings of its page. pace spaces them out, and failed, once set,
// stays set: it silences repeated messages and makes the exit status 1.
struct LivePage {
  bool on = false;
  PageSettings settings;
  PagePace pace;
  bool failed = false;
};

LivePage live_page(const SweepArgs& args) { return LivePage{args.report, args.page, PagePace(), false}; }

// Writes the page when its pace allows (always when last), of the views
// that views() gives then; a failure is told once.
template <typename Views>
void update_page(LivePage& page, ProgressDisplay& display, const CaseFile& file, bool last, Views views) {
  const double began = platform::monotonic_seconds();
  // Leaves before views() is called, so a tick that writes no page does not read the records
  // either.
  if (!page.on || (!last && !page_due(page.pace, began))) return;
  PageSettings settings = page.settings;
  // Without /refresh a page written on the way gets 10 seconds and the last one stays at 0, so a
  // browser stops reloading when the sweep is over. With /refresh=30 both get 30. The copy keeps
  // page.settings as the user gave it.
  if (!last && settings.refresh == 0) settings.refresh = kLiveRefreshSeconds;
  std::string err;
  // The write stands first in the test, so it is tried again at later times even after a failure;
  // only the message is held back.
  if (!write_page(file, views(), settings, &err) && !page.failed) {
    page.failed = true;
    clear_progress(display);
    say(err);
  }
  // Told after a failed write too, so that failures are paced like successes.
  page_written(page.pace, began, platform::monotonic_seconds());
}

// The korva in the folder of ksweep's own program file; false after the
// message when there is none.
bool korva_beside(std::string& korva) {
  // Takes the folder from ksweep's own path: "/opt/k/ksweep" has its name at position 7, so
  // "/opt/k/" is kept and korva, with the platform's suffix, is put after it. A path without a
  // folder gives an empty korva and the error, not a search elsewhere.
  const std::string self = platform::own_program_file();
  const std::size_t start = name_start(self);
  korva = start == 0 ? "" : self.substr(0, start) + "korva" + platform::kProgramSuffix;
  if (!korva.empty() && platform::file_status_ok(korva)) return true;
  std::fprintf(stderr, "Error: no korva beside ksweep: %s\n", korva.c_str());
  return false;
}

// Runs the plan's cases with the display of run or of a task, and the
// page when it is on; returns the interrupt that stopped it (or 0) and why
// the halt rule did. Each case's end is counted in tally and the ones not
// done kept in not_done; all_written false when a record could not be
// written.
RunEnd run_plan(const CaseFile& file, const std::vector<std::size_t>& plan, const std::string& korva,
                const RunSettings& settings, bool lines_only, Tally& tally, ShownCases& not_done,
                bool& all_written, LivePage& page) {
  // The work is split in three: run_cases decides what runs when, the runner starts korva, and the
  // recorder writes the records. The callbacks hold references to locals and to the caller's
  // tally, which is sound because run_cases is done with them before this returns.
  const std::unique_ptr<CaseRunner> runner = korva_runner(korva);
  const std::unique_ptr<CaseRecorder> recorder = disk_recorder(file, settings.sweep_dir, settings.job);
  ProgressDisplay display = progress_display(lines_only);
  const auto views = [&] { return views_now(file); };
  // A first page before any case starts, so that there is one to open from the beginning.
  update_page(page, display, file, false, views);
  all_written = true;
  const CaseEnded on_end = [&](const Case& c, const Record& record, bool written, const RunProgress&) {
    const CaseView view = case_view(c, record);
    count(tally, record.outcome);
    if (record.outcome != Outcome::done) add_shown(not_done, file, view);
    // One failed record makes this false for good, and later successes do not restore it.
    all_written = all_written && written;
    show_case_end(display, view, written, settings.sweep_dir);
  };
  const RunTick on_tick = [&](const RunProgress& progress) {
    show_progress(display, progress);
    update_page(page, display, file, false, views);
  };
  // The tick is passed only where it has something to do, a terminal to draw on or a page to keep;
  // otherwise run_cases gets an empty one.
  const RunEnd ended =
      run_cases(file, plan, settings, *runner, *recorder, on_end, display.terminal || page.on ? on_tick : RunTick());
  clear_progress(display);
  return ended;
}

int run_command(int argc, const char* const* argv) {
  SweepArgs args;
  CaseFile file;
  if (!parse_args(argc, argv, Command::run, args) || !case_file_read(args.case_file, file)) return kExitNotAllDone;

  std::string korva;
  RunSettings settings;
  SweepLock lock;
  std::string err;
  // The lock comes before the sweep folder and the old records are touched, so two runs of one
  // case file cannot plan the same cases.
  if (!korva_beside(korva) || !(take_sweep_lock(file.path, lock, &err) || say(err))) return kExitNotAllDone;
  const std::string dir = sweep_folder(file.path);
  if (!make_sweep_folder(dir, &err) || !platform::absolute_path(dir, settings.sweep_dir)) {
    // err is empty when the folder was made but its absolute path could not be found; that case
    // gets a message of its own.
    say(err.empty() ? "Error: cannot find the sweep folder " + dir : err);
    return kExitNotAllDone;
  }
  settings.jobs = args.jobs ? args.jobs : platform::processor_count();
  settings.timeout = args.timeout;
  settings.grace = args.grace;
  settings.retry = args.retry;
  settings.halt = args.halt;
  // The cases of the file, not of the plan, since a percentage in /halt is of the file: with 200
  // cases /halt=10% means 20, even if only 50 are left to run.
  settings.file_cases = file.cases.size();

  // What is done stays done: only the rest runs, unless /all. The stop of
  // an earlier run tells no more of the cases it left.
  std::remove(run_stop_file(dir).c_str());
  // Plans from the records on disk. With /all nothing is kept, so each case is planned again.
  const Plan plan = plan_of_records(file, args.all ? Keep::none : Keep::done);
  const std::size_t skipped = count_of(plan.kept, Outcome::done);
  if (skipped > 0) std::printf("%zu of %zu cases done before, %zu to run\n", skipped, file.cases.size(), plan.cases.size());

  // Starts from the cases kept, so the totals cover the file: of 100 cases with 60 done before,
  // the tally begins at 60 and the 40 planned ones are added as they end.
  Tally tally = plan.kept;
  tally.total = file.cases.size();
  ShownCases not_done;
  bool all_written = true;
  LivePage page = live_page(args);
  const RunEnd ended = run_plan(file, plan.cases, korva, settings, false, tally, not_done, all_written, page);
  // Before the summary and the status, so that cases the halt or an interrupt left out are counted
  // as not run.
  count_rest_as_not_run(tally);
  // Kept for the cases it left, which say why they did not run; were it
  // lost, they would only say less.
  if (!ended.halted.empty()) write_stop(run_stop_file(dir), ended.halted);
  print_summary(stdout, file, not_done, tally, ended.halted);
  ProgressDisplay display = progress_display(false);
  // The last page is written whatever the pace says, and only after the stop file, so that it can
  // draw on the halt's reason.
  update_page(page, display, file, true, [&] { return views_now(file); });
  release_run_lock(lock.held);  // an interrupted ksweep ends without unwinding
  // Does not come back. Summary, stop file and last page must therefore come before it.
  if (ended.interrupt) platform::end_by_interrupt(ended.interrupt);
  // Three things can spoil the status: a record not written, a page that failed, or a case not
  // done.
  return all_written && !page.failed && all_done(tally) ? kExitAllDone : kExitNotAllDone;
}

// One array task of a submitted sweep, as its job script runs it:
//   ksweep task CASEFILE SHAREFILE JOBID TASKID /tasks=M /jobs=J /korva=KORVA [/claim]
//               [retry, halt and grace options]
// It runs its share of the share file's cases (with /claim, the cases it
// claims as it goes) and records them as run does, with the retries, the
// halt rule and the grace of submit within the task.
int task_command(int argc, const char* const* argv) {
  // Filled in order: case file, share file, job number, task number. Unknown words land here too,
  // so a mistyped option shows up as a wrong count and brings the usage message.
  std::vector<std::string> positional;
  // tasks starts at 0 to show that /tasks is missing; jobs starts at 1, so /jobs may be left out.
  long long tasks = 0, jobs = 1, job = 0, task = 0;
  std::string korva;
  bool claim = false;
  SweepArgs args;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    std::string value;
    bool has_value = false, ok = true;
    if (take_number(a, kTasksRule, tasks, ok) || take_number(a, kJobsRule, jobs, ok) ||
        take_task_option(a, args, ok)) {
      if (!ok) return kExitNotAllDone;
    } else if (take_option(a, "/korva", value, has_value) && has_value) {
      korva = value;
    } else if (a == "/claim") {
      claim = true;
    } else {
      positional.push_back(a);
    }
  }
  // tasks is tested for 0 before tasks - 1 is used as a limit. With /tasks=8 the task number must
  // be 0 to 7.
  if (positional.size() != 4 || tasks == 0 || korva.empty() ||
      !whole_number(positional[2], 1, 999999999999999999, job) || !whole_number(positional[3], 0, tasks - 1, task)) {
    std::fprintf(stderr, "Error: usage: ksweep task CASEFILE SHAREFILE JOBID TASKID /tasks=M /jobs=J /korva=KORVA\n");
    return kExitNotAllDone;
  }
  std::string text;
  CaseFile share;
  // The cases come from the share file, and the case file only lends its path. An edit of the case
  // file after the submission does not change what the tasks run.
  if (!platform::read_small_file(positional[1], text) || !parse_share(text, positional[0], share)) {
    std::fprintf(stderr, "Error: cannot read the share file %s\n", positional[1].c_str());
    return kExitNotAllDone;
  }
  RunSettings settings;
  Plan plan;
  // The task's block of the share: the cases it runs, or when it claims
  // them as it goes the number it may expect, which /halt=P% is taken of.
  const Share block = task_share(share.cases.size(), std::size_t(tasks), std::size_t(task));
  Claimer claimer{claims_folder(positional[1]), std::size_t(task), share.cases.size()};
  bool claims_failed = false;
  std::size_t claimed = 0;
  if (claim) {
    // run_cases asks this for its next case when the task claims. Only a claimed case gives true;
    // a failed claim ends the taking just as an empty share does, so claims_failed is kept to tell
    // the two apart afterwards.
    settings.take = [&](std::size_t& index) {
      const Claim result = claim_next(claimer, index);
      claims_failed = result == Claim::failed;
      claimed += result == Claim::claimed;
      return result == Claim::claimed;
    };
  } else {
    // Without claims the task's cases are fixed now: its block of the share, none kept back, as
    // submit has already left out what need not run.
    plan = plan_cases(share.cases.size(), {}, Keep::none, block.first, block.count);
  }
  settings.sweep_dir = sweep_folder(positional[0]);
  settings.jobs = unsigned(jobs);
  settings.job = job;
  settings.grace = args.grace;
  settings.retry = args.retry;
  settings.halt = args.halt;
  settings.file_cases = block.count;
  std::string err;
  // Tried before the first case, so that no computing time is spent on results that could not be
  // recorded.
  if (!records_writable(settings.sweep_dir, &err)) {
    say(err);
    return kExitNotAllDone;
  }
  Tally tally;
  // With claims the plan is empty and this is 0; the true number is put in after the run.
  tally.total = plan.cases.size();
  ShownCases not_done;
  bool all_written = true;
  // Stays off, so update_page returns at once: many tasks run side by side, and the page is left
  // to submit.
  LivePage no_page;
  const RunEnd ended = run_plan(share, plan.cases, korva, settings, true, tally, not_done, all_written, no_page);
  // Must come before all_done is asked, or the total would still be that of the empty plan.
  if (claim) tally.total = claimed;
  if (claims_failed) std::fprintf(stderr, "Error: cannot claim a case in %s\n", claimer.dir.c_str());
  // The halt's reason beside the share file too, for status to tell the
  // cases the task never reached.
  if (!ended.halted.empty()) {
    std::printf("%s\n", ended.halted.c_str());
    // The file is named for this task, so that tasks halting at the same time do not write over
    // each other.
    write_stop(task_stop_file(positional[1], std::size_t(task)), ended.halted);
  }
  if (ended.interrupt) platform::end_by_interrupt(ended.interrupt);
  // Slurm makes the task's error file before it starts: gone when empty.
  std::string errors = "slurm-" + positional[2] + "_" + positional[3] + ".err";
  // Comes after the task's own messages, which would otherwise go to a file already judged empty.
  drop_if_empty(settings.sweep_dir, errors);
  return all_written && !claims_failed && all_done(tally) ? kExitAllDone : kExitNotAllDone;
}

// The Windows build runs no scheduler tools: submit and cancel say so.
bool refused_without_slurm(const char* command) {
  // True means refused, with the message printed. Callers ask it first, before they read or lock
  // anything.
  if (platform::kCaptureAvailable) return false;
  std::fprintf(stderr, "Error: ksweep %s needs a Slurm client (sbatch, squeue, scontrol, scancel), "
                       "which this build of ksweep cannot use\n", command);
  return true;
}

// /wait: until every submitted case is recorded or lost, with the progress
// of run, and the page when it is on; false after a message. views then
// holds every case's.
bool wait_for_cases(const CaseFile& file, const std::vector<std::size_t>& plan, double started, LivePage& page,
                    std::vector<CaseView>& views) {
  ProgressDisplay display = progress_display(false);
  // Indexed by the case's place in the file, not in the plan, and kept across the passes so that
  // the end of a case is shown once.
  std::vector<char> told(file.cases.size(), 0);
  for (;;) {
    std::string err;
    if (!read_case_views(file, ViewSettings{&slurm_states()}, views, &err)) {
      clear_progress(display);
      return say(err);
    }
    // Built anew from the views at each pass. Counting on from the last pass would count an ended
    // case every second.
    RunProgress progress;
    progress.tally.total = plan.size();
    progress.started = started;
    for (const std::size_t i : plan) {
      const Record& r = views[i].record;
      // Pending and running cases are not finished, while a lost one is: of 5 cases with 3 done, 1
      // lost and 1 running, finished is 4 and the wait goes on.
      if (r.outcome == Outcome::pending) continue;
      if (r.outcome == Outcome::running) {
        ++progress.running;
        continue;
      }
      ++progress.finished;
      count(progress.tally, r.outcome);
      if (!told[i]) show_case_end(display, views[i], true, "");
      told[i] = 1;
    }
    // Leaves before the page is written; the caller writes the last one after its retries.
    if (progress.finished == progress.tally.total) break;
    // Hands over a copy, since the caller still needs views when the wait ends.
    update_page(page, display, file, false, [&] { return views; });
    show_progress(display, progress);
    std::fflush(stdout);
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
  clear_progress(display);
  return true;
}

// What every array of a submission shares.
struct Submission {
  // File, arguments and settings stay together so that a retry of lost cases goes out with just
  // the same settings as the first array.
  CaseFile file;
  SweepArgs args;
  SubmitSettings settings;
};

// Submits these cases as one job array and records the job; false after a
// message.
bool submit_array(const Submission& s, const std::vector<std::size_t>& cases) {
  SubmittedJob submitted;
  std::string err;
  if (!submit_cases(s.file, cases, s.settings, submitted, &err)) return say(err);
  // Printed before the job is recorded: if the recording fails, the user still has the number of a
  // job that is already queued.
  std::printf("Submitted job %lld: %zu cases in %zu tasks\n", submitted.id, cases.size(), submitted.tasks);
  std::fflush(stdout);
  const std::string sweep_dir = sweep_folder(s.settings.case_file);
  // A failure here does not take the job back. Without the record the other commands cannot
  // connect it with the sweep, so the message names the job and the folder.
  if (!write_job(sweep_dir, submitted))
    return say("Error: cannot record job " + std::to_string(submitted.id) + " in " + jobs_folder(sweep_dir));
  return true;
}

int submit_command(int argc, const char* const* argv) {
  if (refused_without_slurm("submit")) return kExitNotAllDone;
  const double started = platform::monotonic_seconds();
  Submission s;
  std::vector<CaseView> views;
  // A reference, not a copy: it is bound before parse_args fills s.args and sees what is put
  // there.
  const SweepArgs& args = s.args;
  if (!parse_args(argc, argv, Command::submit, s.args) || !case_file_read(args.case_file, s.file))
    return kExitNotAllDone;
  SubmitSettings& settings = s.settings;
  // Held while it submits and waits: a run meanwhile would run the cases
  // the tasks are given. The tasks take no lock.
  SweepLock lock;
  std::string err;
  if (!korva_beside(settings.korva) || !(take_sweep_lock(s.file.path, lock, &err) || say(err)))
    return kExitNotAllDone;
  settings.ksweep = platform::own_program_file();
  // The job script names everything by absolute path: the tasks start
  // wherever Slurm puts them.
  if (!platform::absolute_path(s.file.path, settings.case_file)) {
    std::fprintf(stderr, "Error: cannot read the case file %s: %s\n", s.file.path.c_str(),
                 platform::error_text(platform::kNameTooLong).c_str());
    return kExitNotAllDone;
  }
  // Read under the lock, so the plan rests on states that no run is changing meanwhile.
  if (!case_views(s.file, views)) return kExitNotAllDone;

  // What is done, or queued already, is not submitted again unless /all.
  const Plan plan = plan_cases(s.file.cases.size(), views, args.all ? Keep::none : Keep::done_or_queued);
  // An empty plan can mean all done or all queued; the tally of all cases tells which, and gives
  // status 1 while some are queued.
  if (plan.cases.empty()) {
    const Tally tally = tally_of(views);
    std::printf("Nothing to submit: %s\n", totals_line(tally).c_str());
    return exit_status_of(tally);
  }
  settings.tasks = args.tasks;
  settings.limit = args.limit;
  // One case at a time within a task unless /jobs says more, where run would take all processors.
  settings.jobs = args.jobs ? args.jobs : 1;
  settings.sbatch_words = args.sbatch_words;
  settings.task_words = args.task_words;
  if (!submit_array(s, plan.cases)) return kExitNotAllDone;
  LivePage page = live_page(args);
  if (!args.wait) {
    // Without /wait, the page as the submission leaves the cases.
    ProgressDisplay display = progress_display(false);
    update_page(page, display, s.file, true, [&] {
      // Slurm's states are read again, so that the page shows the new array. An error is passed
      // over, as the submission itself has succeeded.
      std::vector<CaseView> now;
      std::string ignored;
      read_case_views(s.file, ViewSettings{&slurm_states()}, now, &ignored);
      return now;
    });
    return page.failed ? kExitNotAllDone : kExitAllDone;
  }

  // /wait with retries: the cases that the cluster lost go again, as an
  // array of just those.
  std::vector<std::size_t> cases = plan.cases;
  // Each round waits for one array. round counts the arrays sent so far, so after the first wait
  // the message can say "retry 1 of 2" under /retries=2.
  for (std::size_t round = 1;; ++round) {
    if (!wait_for_cases(s.file, cases, started, page, views)) return kExitNotAllDone;
    std::vector<std::size_t> lost;
    // Only losses put down to the cluster by Slurm's state go again; the other outcomes are left
    // to the retries within the tasks.
    for (const std::size_t i : cases)
      if (views[i].record.outcome == Outcome::lost && lost_to_the_cluster(views[i].scheduler)) lost.push_back(i);
    if (lost.empty() || !runs_again(args.retry, Outcome::lost, false, round)) break;
    std::printf("%zu %s lost, submitted again (retry %zu of %zu)\n", lost.size(), lost.size() == 1 ? "case" : "cases",
                round, args.retry.retries);
    // The message has been printed by submit_array; the command ends here without a summary.
    if (!submit_array(s, lost)) return kExitNotAllDone;
    // The next wait is for these alone, as the other cases have ended.
    cases = lost;
  }
  ShownCases not_done;
  // Over the first plan, not over cases, which by now may hold only the last lost ones.
  for (const std::size_t i : plan.cases)
    if (views[i].record.outcome != Outcome::done) add_shown(not_done, s.file, views[i]);
  // Counts every case of the file, so a case outside the plan that is not done also makes the
  // status 1.
  const Tally tally = tally_of(views);
  print_summary(stdout, s.file, not_done, tally);
  ProgressDisplay display = progress_display(false);
  // The views are moved into the page, so the tally and the summary have to be finished before.
  update_page(page, display, s.file, true, [&] { return std::move(views); });
  return page.failed ? kExitNotAllDone : exit_status_of(tally);
}

int cancel_command(int argc, const char* const* argv) {
  if (refused_without_slurm("cancel")) return kExitNotAllDone;
  SweepArgs args;
  CaseFile file;
  std::vector<CaseView> views;
  SubmittedCases state;
  std::string err;
  if (!parse_args(argc, argv, Command::cancel, args) || !case_file_read(args.case_file, file)) return kExitNotAllDone;
  // The records are read without Slurm's states, and read_sweep_state then looks up the jobs
  // behind them. No sweep lock is taken, so a submit that waits in another window does not block
  // the cancelling.
  if (!read_case_views(file, ViewSettings{}, views, &err) || !read_sweep_state(file, views, state, &err)) {
    say(err);
    return kExitNotAllDone;
  }
  // Nothing to cancel counts as success.
  if (state.active.empty()) {
    std::printf("No job of this sweep is queued or running\n");
    return kExitAllDone;
  }
  std::vector<std::string> ids;
  for (const long long id : state.active) ids.push_back(std::to_string(id));
  std::string out;
  // One scancel for all the jobs: if it fails, none is reported as cancelled.
  if (!run_scheduler_tool("scancel", ids, out, &err)) {
    say(err);
    return kExitNotAllDone;
  }
  for (const std::string& id : ids) std::printf("Cancelled job %s\n", id.c_str());
  return kExitAllDone;
}

int list_command(int argc, const char* const* argv) {
  std::vector<std::string> patterns, words;
  std::string out_file, value;
  bool has_value = false;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    // Looked for at each word, even after the korva words have begun, so /out goes to ksweep and
    // does not reach korva.
    if (take_option(a, "/out", value, has_value)) {
      if (!has_value || value.empty()) {
        std::fprintf(stderr, "Error: /out needs a value: /out=...\n");
        return kExitNotAllDone;
      }
      // From the first korva option on, the words go to words, even those that look like patterns.
      // Patterns must therefore stand before it.
      out_file = value;
    } else if (words.empty() && !is_option_word(a, ::is_option_name))
      patterns.push_back(a);
    else
      words.push_back(a);
  }
  if (patterns.empty()) {
    std::fprintf(stderr, "Error: no pattern given\n");
    return kExitNotAllDone;
  }
  CaseFileOut out;
  std::string err;
  if (!(open_case_file_out(out_file, out, &err) || say(err))) return kExitNotAllDone;
  // The result goes into the close, which is called in both cases and learns from it whether the
  // output is good. The closing stands first in the test for the same reason: with listed in
  // front, a failed listing would skip it.
  const bool listed = write_input_list(out, patterns, words, &err) || say(err);
  return (close_case_file_out(out, listed, &err) || say(err)) && listed ? kExitAllDone : kExitNotAllDone;
}

}  // namespace

int sweep_main(int argc, const char* const* argv) {
  // No command at all shows the help but ends with 1, so a script that lost its arguments notices;
  // asking for help ends with 0.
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
  if (equal_ignoring_case(command, "show")) return show_command(argc, argv);
  if (equal_ignoring_case(command, "report")) return report_command(argc, argv);
  if (equal_ignoring_case(command, "list")) return list_command(argc, argv);
  if (equal_ignoring_case(command, "submit")) return submit_command(argc, argv);
  if (equal_ignoring_case(command, "cancel")) return cancel_command(argc, argv);
  if (equal_ignoring_case(command, "grid")) return grid_command(argc, argv);
  if (equal_ignoring_case(command, "table")) return table_command(argc, argv);
  // Meant for the job script, so it is matched in its exact case and left out of the help and of
  // the error below.
  if (command == "task") return task_command(argc, argv);
  std::fprintf(stderr, "Error: unknown command %s (run, status, show, report, list, grid, table, submit or "
                       "cancel)\n",
               command.c_str());
  return kExitNotAllDone;
}

}  // namespace sweep
