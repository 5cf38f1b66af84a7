/*
 * Turns the words of a ksweep command line into a SweepArgs, then reads the case file they name
 * and the state of its cases. parse_args tries each word against the options its command allows,
 * through take_option for the name and take_number for a bounded value. The options that a task
 * takes too go through take_task_option, which also keeps their words. Messages are printed where
 * a fault is found, so callers only pass the false on.
 */
#include "sweep/commands/command_args.h"

#include <cerrno>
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
#include "sweep/slurm/claim.h"
#include "sweep/study/grid.h"
#include "sweep/korva_runner.h"
#include "sweep/study/list_inputs.h"
#include "sweep/plan.h"
#include "sweep/progress.h"
#include "sweep/retry.h"
#include "sweep/record.h"
#include "sweep/page/report_file.h"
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

// Every option name of ksweep's commands.
constexpr const char* kOptionNames[] = {"/jobs",   "/timeout",    "/all",     "/failed", "/tsv",     "/casefile",
                                        "/tasks",  "/limit",      "/wait",    "/report", "/refresh", "/out",
                                        "/retries", "/retry-wait", "/retry-on", "/halt", "/timeout-grace"};

// Knows the names whatever the command, so that /tsv given to run counts as an option and is
// refused as one rather than taken for the case file. The value is not looked at here.
bool is_sweep_option(const std::string& word) {
  std::string value;
  bool has_value = false;
  for (const char* name : kOptionNames)
    if (take_option(word, name, value, has_value)) return true;
  return false;
}

}  // namespace

// "/name=value" or "/name": true when argument names the option; value is
// what follows "=" (has_value false when there is none).
bool take_option(const std::string& argument, const char* name, std::string& value, bool& has_value) {
  // Only the name is compared without regard to case; the value keeps its letters as given.
  const std::string n = name;
  if (!starts_ignoring_case(argument, n)) return false;
  if (argument.size() == n.size()) {
    has_value = false;
    return true;
  }
  // A longer name that merely begins with this one is not a match: for "/timeout-grace=5" against
  // "/timeout" the next character is "-", so the word is left for its own option.
  if (argument[n.size()] != '=') return false;
  has_value = true;
  value = argument.substr(n.size() + 1);
  return true;
}

bool whole_number(const std::string& text, long long low, long long high, long long& number) {
  // At most 18 digits always fit a long long, so atoll cannot overflow. Signs, blanks and decimal
  // points are refused, while leading zeros pass: "007" is 7. number is also written when it then
  // proves out of range.
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  number = std::atoll(text.c_str());
  return number >= low && number <= high;
}

// This rule and kTasksRule are declared extern in the header for use by other files; the constexpr
// rules are private to this one.
const NumberRule kJobsRule{"/jobs", 1, 100000, "/jobs needs a whole number from 1 to 100000"};
constexpr NumberRule kTimeoutRule{"/timeout", 1, 100000000, "/timeout needs a whole number of seconds, at least 1"};
const NumberRule kTasksRule{"/tasks", 1, 100000000, "/tasks needs a whole number, at least 1"};
constexpr NumberRule kLimitRule{"/limit", 1, 100000000, "/limit needs a whole number, at least 1"};
constexpr NumberRule kRetriesRule{"/retries", 0, 100, "/retries needs a whole number from 0 to 100"};
constexpr NumberRule kRetryWaitRule{"/retry-wait", 0, 86400, "/retry-wait needs a whole number of seconds from 0 to 86400"};
constexpr NumberRule kGraceRule{"/timeout-grace", 0, 86400,
                                "/timeout-grace needs a whole number of seconds from 0 to 86400"};
constexpr NumberRule kRefreshRule{"/refresh", 1, 86400, "/refresh needs a whole number of seconds from 1 to 86400"};


// True when argument names the option; its value is then in number, or ok
// is false after the message.
bool take_number(const std::string& argument, const NumberRule& rule, long long& number, bool& ok) {
  std::string value;
  bool has_value = false;
  if (!take_option(argument, rule.name, value, has_value)) return false;
  // A bare "/jobs" fails for want of a value, and "/jobs=0" because 0 is below the rule's low of
  // 1. Both still return true below: the word was recognized, so the caller must look at ok and
  // not try it as another option.
  ok = has_value && whole_number(value, rule.low, rule.high, number);
  if (!ok) std::fprintf(stderr, "Error: %s: %s\n", rule.needs, argument.c_str());
  return true;
}

// True when argument is one of the options of retries, the halt and the
// grace, which run, submit and a task take alike; ok false after its
// message.
bool take_task_option(const std::string& a, SweepArgs& args, bool& ok) {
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
    // ok and args are untouched here, so parse_args can go on to its other options.
    return false;
  }
  // Accepted words are kept as typed and in order, repeats included: after "/retries=2 /retries=5"
  // the policy holds 5 and task_words holds both.
  if (ok) args.task_words.push_back(a);
  return true;
}

// The case file and the options the command allows. False after a message.
bool parse_args(int argc, const char* const* argv, Command command, SweepArgs& args) {
  const bool run = command == Command::run, status = command == Command::status, submit = command == Command::submit;
  const bool show = command == Command::show;
  const bool report = command == Command::report;
  // Starts after the program's name and the command's word.
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    long long number = 0;
    bool ok = true;
    std::string value;
    bool has_value = false;
    // Tested before anything else, so what follows goes to the scheduler unread, even words that
    // look like ksweep's options. A "--" at the very end gives an empty list.
    if (submit && a == "--") {
      args.sbatch_words.assign(argv + i + 1, argv + argc);
      break;
    }
    // For show the first plain word is the case file and the second the case: "study.txt 12" sets
    // case_file, then which. A third finds which filled and ends in the message below about one
    // case file.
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
      // The rule's bounds are checked before each cast, so the narrower type holds the number:
      // here at most 100000.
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
      // The page's settings are shared: report always uses them, run and submit when /report is
      // given.
      args.page.refresh = int(number);
    } else if (report && take_option(a, "/out", value, has_value) && has_value && !value.empty()) {
      // The same /out means the page's path for report and the case list's file for status.
      // Without a value, or with an empty one, it falls through to the unrecognized option.
      args.page.path = value;
    } else if (status && take_option(a, "/out", value, has_value) && has_value && !value.empty()) {
      // Only stored here; whether /casefile goes with it is checked after the loop, as the two may
      // come in either order.
      args.out = value;
    } else if ((run || submit) && take_option(a, "/report", value, has_value) && !(has_value && value.empty())) {
      // A bare /report leaves the page's path as it was, "/report=out.html" sets it, and
      // "/report=" is refused as unrecognized.
      args.report = true;
      if (has_value) args.page.path = value;
    } else {
      // Also reached by a known option that this command does not take, such as /timeout given to
      // submit.
      std::fprintf(stderr, "Error: unrecognized option: %s\n", a.c_str());
      return false;
    }
  }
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
  // An empty message prints nothing, for a failure already told. The constant false lets callers
  // write "read(...) || say(err)" and return the result.
  if (!err.empty()) std::fprintf(stderr, "%s\n", err.c_str());
  return false;
}

bool case_file_read(const std::string& path, CaseFile& file) {
  std::string err;
  return read_case_file(path, file, &err) || say(err);
}

// The state of every case, Slurm's merged in; false after its message.
bool sweep_state(const CaseFile& file, SweepState& state) {
  std::string err;
  return read_sweep_state(file, state, &err) || say(err);
}

// The command's arguments, its case file and the state of its cases; false
// after a message.
bool read_sweep(int argc, const char* const* argv, Command command, SweepArgs& args, CaseFile& file,
                SweepState& state) {
  // Each step needs the one before it, and the first to fail has printed its message and stops the
  // rest.
  return parse_args(argc, argv, command, args) && case_file_read(args.case_file, file) && sweep_state(file, state);
}

int exit_status_of(const Tally& tally) { return all_done(tally) ? kExitAllDone : kExitNotAllDone; }

// The Windows build runs no scheduler tools: submit and cancel say so.
bool refused_without_slurm(const char* command) {
  // True means refused, the reverse of the readers above: the caller must end the command on true.
  if (platform::kCaptureAvailable) return false;
  std::fprintf(stderr, "Error: ksweep %s needs a Slurm client (sbatch, squeue, scontrol, scancel), "
                       "which this build of ksweep cannot use\n", command);
  return true;
}

}  // namespace sweep
