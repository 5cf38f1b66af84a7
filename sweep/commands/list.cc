/*
 * Writes a case file of the inputs that match the patterns, to /out or standard output. The output
 * is opened before the listing and closed after it, and the close is told whether the listing
 * succeeded. Only when both succeed does the command end well.
 */
#include "sweep/case_file_out.h"
#include "sweep/commands/commands.h"
#include "sweep/study/list_inputs.h"
#include "xeq/command_line.h"

namespace sweep {

namespace {

constexpr OptionRule kOptions[] = {
    {.name = "/out", .form = ValueForm::needed_text, .field = &Options::out, .value_name = "FILE",
     .help = "writes the case file into FILE, whole or not at all"},
};

// The korva words begin with the first korva option.
constexpr OptionTable kListOptions{kOptions, nullptr, ::is_option_name, 0, false, "list"};

CommandEnd list_command(const std::vector<std::string>& words) {
  Options options;
  std::string err;
  if (!parse_options(words, kListOptions, options, &err)) return refused(err);
  if (options.words.empty()) return refused("Error: no pattern given");
  CaseFileOut out;
  if (!open_case_file_out(options.out.text, out, &err)) return refused(err);
  const bool listed = write_input_list(out, options.words, options.passed, &err);
  // The close has a message of its own so that it cannot overwrite the listing's. It runs even
  // after a failed listing, and when both fail the listing's error is the one reported.
  std::string close_err;
  const bool closed = close_case_file_out(out, listed, &close_err);
  if (!listed) return refused(err);
  return closed ? finished(kExitAllDone) : refused(close_err);
}

}  // namespace

const Command kListCommand{"list", list_command, "PATTERN... {options} [korva words]",
                           "prints a case file for the input files that the patterns (* and ?)\n"
                           "match: a cd to each file's folder and a korva line with its name,\n"
                           "followed by the korva words (from the first korva option)",
                           &kListOptions, "list \"studies/*/*.inp\" /batch > study.txt"};

}  // namespace sweep
