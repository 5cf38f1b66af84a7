// ksweep's commands, a file each (run.cc, status.cc, ...): each parses its
// options by its option table, calls the library, and returns how it ended
// (command_end.h). command_table.h dispatches to them and prints the usage
// from what they declare here.
#pragma once

#include <string>
#include <vector>

#include "sweep/case_file.h"
#include "sweep/case_view.h"
#include "sweep/command_end.h"
#include "sweep/options.h"
#include "sweep/page/report_file.h"
#include "sweep/record.h"
#include "sweep/study/study.h"

namespace sweep {

// A command of ksweep: its word, what runs it (given the words after the
// command's), and its help: the words of its synopsis after "ksweep NAME"
// ("{options}" where the options of its table go, else they follow), what
// it does, its options' lines (of the table) and an example. A command
// without a summary is no user's (the task of a submission): the help
// leaves it out and its word compares exactly.
struct Command {
  const char* name;
  CommandEnd (*run)(const std::vector<std::string>& words);
  const char* synopsis;
  const char* summary;
  const OptionTable* options;
  const char* example = nullptr;  // a command line after "ksweep "
};

extern const Command kRunCommand, kStatusCommand, kShowCommand, kReportCommand, kListCommand, kGridCommand, kSampleCommand,
    kTableCommand, kSensitivityCommand, kSubmitCommand, kCancelCommand, kTaskCommand;

// What the commands share.

// A word that is an option of one of the commands that work on a case file
// (run, status, show, report, submit, cancel): such a word is taken for an
// option by each of them, even where a file has its name (looks_like_option).
bool is_sweep_option(const std::string& word);
// The option tables of the commands that work on a case file and take
// options.
extern const OptionTable kRunOptions, kStatusOptions, kReportOptions, kSubmitOptions;

// The options of a command that works on a case file, its name the first
// of options.words; false with the message in err.
bool parse_case_command(const std::vector<std::string>& words, const OptionTable& table, Options& options,
                        std::string* err);
// How the views of the file's cases are read: with the states of the back
// end that holds submitted cases of it merged in, if one does.
ViewSettings view_settings(const CaseFile& file);
// Every case's view in the file's order, so read; false with the message
// in err.
bool read_views(const CaseFile& file, std::vector<CaseView>& views, std::string* err);

// The korva in the folder of ksweep's own program file; false with the
// message when there is none.
bool korva_beside(std::string& korva, std::string* err);

// The page of report, and of run and submit with /report.
PageSettings page_settings(const OptionValue& path, const Options& options);

int exit_status_of(const Tally& tally);

// What grid and sample share of a study: the template (the first of
// options.words), /into, /out, /runid, /folder-per-case and the korva words.
void study_args(const Options& options, StudyArgs& args);
// How grid and sample end: every input and the case file written (made), or
// not; an interrupt that stopped them ends ksweep as one.
CommandEnd study_end(bool made);

}  // namespace sweep
