#include "sweep/commands/commands.h"
#include "sweep/study/grid.h"
#include "xeq/command_line.h"

namespace sweep {

namespace {

constexpr OptionRule kOptions[] = {
    {.value_name = "NAME=v1,v2,...", .help = "a list of values; NAME=FROM:TO:STEP a range (300:400:25)"},
    {.value_name = "FILE.csv, FILE.tsv",
     .help = "a table: a header line of names, then a case per row\n"
             "(several lists and tables: every combination)"},
    {.name = "/into", .form = ValueForm::any_text, .field = &Options::into, .value_name = "FOLDER",
     .help = "where the inputs go (default: the template's folder),\n"
             "made when missing; its placeholders filled per case:\n"
             "/into=T{T} puts each case in the folder of its T; a folder\n"
             "of more than 1000 cases holds them in subfolders 0000, 0001..."},
    {.name = "/folder-per-case", .form = ValueForm::flag, .field = &Options::folder_per_case,
     .help = "puts each case in a folder of its own, named after its runid"},
    {.name = "/runid", .form = ValueForm::any_text, .field = &Options::runid, .value_name = "PATTERN",
     .help = "the runids, with placeholders (default: the template's\n"
             "name and the case number)"},
    {.name = "/out", .form = ValueForm::any_text, .field = &Options::out, .value_name = "FILE",
     .help = "writes the case file into FILE, keeping its value lines"},
};

constexpr const char* kSynopsis =
    "TEMPLATE PARAMETERS... [/into=FOLDER] [/folder-per-case]\n[/runid=PATTERN] [/out=FILE] [korva words]";

// The korva words begin with the first korva option.
constexpr OptionTable kGridOptions{kOptions, nullptr, ::is_option_name};

CommandEnd grid_command(const std::vector<std::string>& words) {
  Options options;
  std::string err;
  if (!parse_options(words, kGridOptions, options, &err)) return refused(err);
  if (options.words.empty()) {
    std::string usage = kSynopsis;
    usage[usage.find('\n')] = ' ';
    return refused("Error: usage: ksweep grid " + usage);
  }
  if (options.words.size() < 2)
    return refused("Error: no parameters given (NAME=v1,v2, NAME=FROM:TO:STEP or a table file)");
  GridArgs args;
  args.template_path = options.words[0];
  args.parameters.assign(options.words.begin() + 1, options.words.end());
  args.into = options.into.text;
  args.out = options.out.text;
  args.has_runid = options.runid.given;
  args.runid = options.runid.text;
  args.folder_per_case = options.folder_per_case.given;
  args.korva_words = options.passed;
  return finished(make_grid(args) ? kExitAllDone : kExitNotAllDone);
}

}  // namespace

const Command kGridCommand{"grid", grid_command, kSynopsis,
                           "writes one input per case from a template, its placeholders {NAME}\n"
                           "filled ({{ and }} are braces), and prints a case file with each case's\n"
                           "parameters on a param line before its korva line",
                           &kGridOptions};

}  // namespace sweep
