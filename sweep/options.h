// The options of ksweep's commands. Each command declares its options once,
// in a fixed table of OptionRule: the name, the form of the value, a
// number's range and default, the message for a bad value, and its lines in
// the usage. One parser reads a command's words by the table into a plain
// record, and the usage lists the options from the same table.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "sweep/retry.h"
#include "sweep/run_cases.h"

namespace sweep {

// What an option is given, or not.
struct OptionValue {
  bool given = false;
  long long number = 0;  // a number's value, or its default when not given
  std::string text;      // a text's value; a flag's name as declared
};

// Every command's options in one record: each table fills the fields of
// its own.
struct Options {
  std::vector<std::string> words;       // the words that are no option, in their order
  std::vector<std::string> passed;      // words passed on unchanged: korva's, or those after "--"
  std::vector<std::string> task_words;  // the options each task of a submission takes too, as given
  OptionValue jobs, timeout, grace, all, retries, retry_wait, retry_on, halt, report, refresh;
  OptionValue failed, tsv, casefile, out, format, into, runid;
  OptionValue tasks, limit, wait, korva, claim;
  OptionValue design, n, seed, levels, digits;
};

enum class ValueForm {
  none,           // a line of the usage alone: words that are no option
  flag,           // "/all", and nothing after it
  number,         // "/jobs=N", a whole number from low to high
  text,           // "/out=FILE", FILE not empty; anything else is no such option
  optional_text,  // "/report" or "/report=FILE", FILE not empty
  needed_text,    // "/out=FILE", FILE not empty; "/out" or "/out=" is refused
  any_text,       // "/into=FOLDER", FOLDER may be empty; "/into" alone is refused
  outcomes,       // "/retry-on=OUTCOME,...", outcomes a case can end with
  halt_rule,      // "/halt=K", "/halt=P%" or "/halt=none"
};

struct OptionRule {
  const char* name = nullptr;  // "/jobs"; none for a line of the usage alone
  ValueForm form = ValueForm::none;
  long long low = 0, high = 0;  // a number's range
  long long fallback = 0;       // a number's default
  OptionValue Options::*field = nullptr;
  // The message for a bad value, before ": /jobs=0" (number, outcomes and
  // halt_rule).
  const char* needs = nullptr;
  // In the usage: the value's name ("N" of "/jobs=N"), or for a line of the
  // usage alone what it shows.
  const char* value_name = nullptr;
  // Its lines in the usage, '\n' between them; "{default}" is the number's
  // default, "{processors}" the machine's processors. None: the option is
  // not listed (another line tells of it).
  const char* help = nullptr;
  bool for_tasks = false;  // each task of a submission takes it too
};

// A command's words: its options, and how it takes the others.
struct OptionTable {
  std::span<const OptionRule> options;
  // The option names that make a word an option where a path may begin
  // with "/" (is_option_word); another such word is refused. None: every
  // word that is no option of the table is a word of the command's own.
  bool (*is_option)(const std::string& word) = nullptr;
  // The first word passed on unchanged (a korva option), with every word
  // after it that is no option of the table.
  bool (*passes)(const std::string& word) = nullptr;
  std::size_t most_words = 0;  // more of the command's own words are refused; 0 for no limit
  bool dashes = false;         // "--" ends the options: the words after it are passed on
};

// Reads the words after the command's by the table into options. False
// with the message in err: "Error: unrecognized option: /x", "Error: /jobs
// needs a whole number from 1 to 100000: /jobs=0", "Error: one case file
// only: b.txt".
bool parse_options(const std::vector<std::string>& words, const OptionTable& table, Options& options,
                   std::string* err);

// True when word names an option of the table: "/name" or "/name=...", in
// any letter case.
bool names_option(const std::string& word, const OptionTable& table);

// A whole number of at most 18 digits from low to high, as a number option
// takes it; false for any other text.
bool whole_number_in(const std::string& text, long long low, long long high, long long& number);

// The options' lines of the usage: "  /jobs=N            at most N ...".
std::string options_usage(const OptionTable& table);

// The option name of the table nearest to a misspelt option word
// ("/retrys=2" -> "/retries"), or none when no name is near.
const char* nearest_option(const std::string& word, const OptionTable& table);

// What /retries, /retry-wait and /retry-on give, and /halt, each from the
// default when not given.
RetryPolicy retry_policy(const Options& options);
HaltRule halt_rule(const Options& options);

// The rule, with these lines in the usage.
constexpr OptionRule described(OptionRule rule, const char* value_name, const char* help) {
  rule.value_name = value_name;
  rule.help = help;
  return rule;
}

// The rule, with this default.
constexpr OptionRule defaulting(OptionRule rule, long long fallback) {
  rule.fallback = fallback;
  return rule;
}

// The options that several commands take alike, each command with its own
// lines in the usage (described).
inline constexpr OptionRule kJobsOption{.name = "/jobs", .form = ValueForm::number, .low = 1, .high = 100000,
                                        .field = &Options::jobs,
                                        .needs = "/jobs needs a whole number from 1 to 100000"};
inline constexpr OptionRule kGraceOption{.name = "/timeout-grace", .form = ValueForm::number, .low = 0, .high = 86400,
                                         .fallback = (long long)kDefaultGrace, .field = &Options::grace,
                                         .needs = "/timeout-grace needs a whole number of seconds from 0 to 86400",
                                         .for_tasks = true};
inline constexpr OptionRule kRetriesOption{.name = "/retries", .form = ValueForm::number, .low = 0, .high = 100,
                                           .field = &Options::retries,
                                           .needs = "/retries needs a whole number from 0 to 100", .for_tasks = true};
inline constexpr OptionRule kRetryWaitOption{
    .name = "/retry-wait", .form = ValueForm::number, .low = 0, .high = 86400,
    .fallback = (long long)RetryPolicy{}.first_wait, .field = &Options::retry_wait,
    .needs = "/retry-wait needs a whole number of seconds from 0 to 86400", .for_tasks = true};
inline constexpr OptionRule kRetryOnOption{
    .name = "/retry-on", .form = ValueForm::outcomes, .field = &Options::retry_on,
    .needs = "/retry-on needs outcomes a case can end with, separated by commas", .for_tasks = true};
inline constexpr OptionRule kHaltOption{.name = "/halt", .form = ValueForm::halt_rule, .field = &Options::halt,
                                        .needs = "/halt needs a number of cases, a percentage (10%) or none",
                                        .for_tasks = true};
inline constexpr OptionRule kRefreshOption{.name = "/refresh", .form = ValueForm::number, .low = 1, .high = 86400,
                                           .field = &Options::refresh,
                                           .needs = "/refresh needs a whole number of seconds from 1 to 86400"};
inline constexpr OptionRule kTasksOption{.name = "/tasks", .form = ValueForm::number, .low = 1, .high = 100000000,
                                         .field = &Options::tasks, .needs = "/tasks needs a whole number, at least 1"};
inline constexpr OptionRule kAllOption{.name = "/all", .form = ValueForm::flag, .field = &Options::all};
inline constexpr OptionRule kReportOption{.name = "/report", .form = ValueForm::optional_text,
                                          .field = &Options::report};

}  // namespace sweep
