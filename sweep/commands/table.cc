#include <cstdio>

#include "sweep/answer_table.h"
#include "sweep/commands/commands.h"

namespace sweep {

namespace {

constexpr OptionRule kOptions[] = {
    {.name = "/csv", .form = ValueForm::flag, .field = &Options::format},
    {.name = "/tsv", .form = ValueForm::flag, .field = &Options::format},
    {.name = "/json", .form = ValueForm::flag, .field = &Options::format},
    {.value_name = "/csv /tsv /json", .help = "CSV (the default), tab-separated, or a JSON object a line"},
};

constexpr OptionTable kTableOptions{kOptions, is_sweep_option, nullptr, 1, false, "table"};

CommandEnd table_command(const std::vector<std::string>& words) {
  Options options;
  CaseFile file;
  std::string err;
  if (!parse_case_command(words, kTableOptions, options, &err) || !read_case_file(options.words[0], file, &err))
    return refused(err);
  // A submitted sweep's cases are shown as status shows them, the back
  // end's states merged in.
  const std::string& format = options.format.text;  // the last one given
  if (!print_answer_table(stdout, file,
                          format == "/tsv"    ? TableFormat::tsv
                          : format == "/json" ? TableFormat::json
                                              : TableFormat::csv,
                          view_settings(file), &err))
    return refused(err);
  return finished(kExitAllDone);
}

}  // namespace

const Command kTableCommand{"table", table_command, "CASEFILE",
                            "prints a row per case: line, folder, runid, the parameters, outcome,\n"
                            "attempts, code, runtype, wall, host, and the values that the case\n"
                            "file's lines \"value NAME FILE TEXT [/last]\" read: the number after\n"
                            "TEXT on the first (or last) line holding it in the run's <runid>.FILE",
                            &kTableOptions, "table study.txt > answers.csv"};

}  // namespace sweep
