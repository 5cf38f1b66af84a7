// What ksweep's commands share: the exit statuses, the options of the
// commands that work on a case file and their parser, and the reading of a
// case file and of its cases' states.
#pragma once

#include <string>
#include <vector>

#include "sweep/case_file.h"
#include "sweep/page/report_file.h"
#include "sweep/progress.h"
#include "sweep/retry.h"
#include "sweep/run_cases.h"
#include "sweep/slurm/sweep_state.h"
#include "sweep/summary.h"

namespace sweep {

constexpr int kExitAllDone = 0;
constexpr int kExitNotAllDone = 1;

// "/name=value" or "/name": true when argument names the option; value is
// what follows "=" (has_value false when there is none).
bool take_option(const std::string& argument, const char* name, std::string& value, bool& has_value);
bool whole_number(const std::string& text, long long low, long long high, long long& number);

struct SweepArgs {
  std::string case_file;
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
  RetryPolicy retry = default_retry_policy();
  HaltRule halt;
  double grace = kDefaultGrace;
  std::vector<std::string> task_words;  // the options of take_task_option, as the tasks take them
  std::string which;                    // show: the line or runid
  bool report = false;                  // run and submit rewrite the page as cases end
  PageSettings page;
};

enum class Command { run, status, submit, cancel, show, report };

// A whole number option and the message for a bad value.
struct NumberRule {
  const char* name;
  long long low;
  long long high;
  const char* needs;
};
extern const NumberRule kJobsRule, kTasksRule;

// True when argument names the option; its value is then in number, or ok
// is false after the message.
bool take_number(const std::string& argument, const NumberRule& rule, long long& number, bool& ok);
// True when argument is one of the options of retries, the halt and the
// grace, which run, submit and a task take alike; ok false after its
// message.
bool take_task_option(const std::string& a, SweepArgs& args, bool& ok);
// The case file and the options the command allows. False after a message.
bool parse_args(int argc, const char* const* argv, Command command, SweepArgs& args);
// A failure's message, on the standard error stream; false.
bool say(const std::string& err);
bool case_file_read(const std::string& path, CaseFile& file);
// The state of every case, Slurm's merged in; false after its message.
bool sweep_state(const CaseFile& file, SweepState& state);
// The command's arguments, its case file and the state of its cases; false
// after a message.
bool read_sweep(int argc, const char* const* argv, Command command, SweepArgs& args, CaseFile& file,
                SweepState& state);
int exit_status_of(const Tally& tally);
// The Windows build runs no scheduler tools: submit and cancel say so.
bool refused_without_slurm(const char* command);

}  // namespace sweep
