/*
 * Reads a case file, gathers its inputs and results into one StudyTable, and prints the analysis
 * of the chosen values. Names on the command line become positions in the file's list of value
 * lines, and analyse works with those positions. The table is set up from the cases first and
 * filled from the views afterwards, so the two steps cannot change places. The output is built as
 * one string and written at the end, so a refusal on the way leaves standard output empty.
 */
#include <cstdio>

#include "common/text_compare.h"
#include "sweep/analysis/sensitivity_out.h"
#include "sweep/commands/commands.h"

namespace sweep {

namespace {

// Both flags fill the same field, and its text later tells which format was asked for. They carry
// no help of their own; the nameless third rule describes the pair.
constexpr OptionRule kOptions[] = {
    {.name = "/csv", .form = ValueForm::flag, .field = &Options::format},
    {.name = "/json", .form = ValueForm::flag, .field = &Options::format},
    {.value_name = "/csv /json", .help = "a row per figure, in CSV or as a JSON object a line"},
};

bool is_sensitivity_option(const std::string& word) {
  return equal_ignoring_case(word, "/csv") || equal_ignoring_case(word, "/json");
}

constexpr OptionTable kSensitivityOptions{kOptions, is_sensitivity_option, nullptr, 0, false, "sensitivity"};

CommandEnd sensitivity_command(const std::vector<std::string>& words) {
  Options options;
  CaseFile file;
  std::string err;
  if (!parse_case_command(words, kSensitivityOptions, options, &err) ||
      !read_case_file(options.words[0], file, &err))
    return refused(err);
  // Kept in the order of the value lines, because a name's position here is what goes into chosen.
  // With values y1, y2 and y3, the words "study.txt y3 y1" choose 2 and then 0.
  std::vector<std::string> names;
  for (const ValueLine& v : file.values) names.push_back(v.name);
  std::vector<std::size_t> chosen;
  // Names must match exactly, case included. If two value lines share a name the first is taken,
  // and a name typed twice is chosen twice.
  for (std::size_t w = 1; w < options.words.size(); ++w) {
    std::size_t at = 0;
    while (at < names.size() && names[at] != options.words[w]) ++at;
    if (at == names.size()) return refused("Error: the case file has no value line of " + options.words[w]);
    chosen.push_back(at);
  }
  // With only the case file named, every value is chosen, in file order.
  if (options.words.size() == 1)
    for (std::size_t v = 0; v < names.size(); ++v) chosen.push_back(v);
  // The views a block at a time: a large study is never held whole twice.
  ViewSettings settings = view_settings(file);
  // Must be set before for_each_case, which gets these settings for reading the views.
  settings.values = true;
  StudyTable table;
  // The lambda names its return type: without "-> const Case&" it would return a copy of the case
  // at each call.
  if (!study_table(file.design, names, file.cases.size(), [&](std::size_t i) -> const Case& { return file.cases[i]; },
                   table, &err))
    return refused("Error: " + file.path + ": " + err);
  if (!for_each_case(file, settings, [&](std::span<CaseView> views) {
        // A view knows its case, not its place in the study, so case_index finds the row. That
        // holds however the views are split into blocks.
        for (const CaseView& v : views) add_case_view(table, case_index(file, v), v);
      }, &err))
    return refused(err);
  const std::string& format = options.format.text;
  const std::string out = sensitivity_text(file.path, analyse(table, chosen),
                                           format == "/csv"    ? SensitivityFormat::csv
                                           : format == "/json" ? SensitivityFormat::json
                                                               : SensitivityFormat::text);
  std::fputs(out.c_str(), stdout);
  // The status tells that the analysis was printed; cases that failed do not change it.
  return finished(kExitAllDone);
}

}  // namespace

const Command kSensitivityCommand{
    "sensitivity", sensitivity_command, "CASEFILE [VALUE...] {options}",
    "which inputs matter: for each value (all, or those named) and for the\n"
    "outcome, the rank correlations of every input, the elementary effects of\n"
    "a morris design and the Sobol indices of a saltelli one, with intervals;\n"
    "the cases not done by outcome, the inputs that drive failure and the\n"
    "range where cases fail",
    &kSensitivityOptions, "sensitivity study.txt"};

}  // namespace sweep
