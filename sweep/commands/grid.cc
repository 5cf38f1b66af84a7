/*
 * Turns the words of a grid command into GridArgs and has make_grid write the study. Parsing sorts
 * the words into options, plain words and korva words; the first plain word is the template and
 * the rest are parameters. Everything the command can refuse by itself is refused before make_grid
 * is called, so a mistake in the words writes no input. How make_grid fared, and an interrupt
 * noted meanwhile, reach the exit status through study_end.
 */
#include "sweep/commands/command_table.h"
#include "sweep/commands/commands.h"
#include "sweep/study/grid.h"
#include "xeq/command_line.h"

namespace sweep {

namespace {

// The first two rows have neither a name nor a field: they set nothing and only describe the
// parameter words in the help.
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
    {.name = "/chain", .form = ValueForm::needed_text, .field = &Options::chain, .value_name = "NAME[/nearest]",
     .help = "chains the cases along NAME's values (for each combination\n"
             "of the others): each starts from the converged state of\n"
             "the one before, once that one is done; /nearest: of the\n"
             "nearest done case before it when that one is not"},
    {.name = "/halve", .form = ValueForm::number, .low = 0, .high = kMostHalvings, .field = &Options::halve,
     .needs = "/halve needs a whole number of halvings, at most 20", .value_name = "K",
     .help = "with /chain: a failed case is tried again from a case\n"
             "added halfway between it and its start, up to K times a\n"
             "step (default 0); the added cases go in CASEFILE.added"},
};

// The korva words begin with the first korva option.
constexpr OptionTable kGridOptions{kOptions, nullptr, ::is_option_name, 0, false, "grid"};

CommandEnd grid_command(const std::vector<std::string>& words) {
  Options options;
  std::string err;
  if (!parse_options(words, kGridOptions, options, &err)) return refused(err);
  if (options.words.empty()) return refused(usage_error(kGridCommand));
  // The template counts as one of the words, so a list of parameters needs at least two.
  if (options.words.size() < 2)
    return refused("Error: no parameters given (NAME=v1,v2, NAME=FROM:TO:STEP or a table file)");
  GridArgs args;
  study_args(options, args);
  args.parameters.assign(options.words.begin() + 1, options.words.end());
  args.chain = options.chain.text;
  // The suffix is cut off the value and kept as a flag: /chain=T/nearest leaves chain as T with
  // nearest set, while /chain=T leaves nearest as it was. The match is by exact letter case.
  if (constexpr std::string_view kNearest = "/nearest"; args.chain.ends_with(kNearest)) {
    args.chain.resize(args.chain.size() - kNearest.size());
    args.nearest = true;
  }
  args.halve = int(options.halve.number);
  // Tested after the suffix is cut, so /chain=/nearest /halve=2 is refused too, its chain being
  // empty by then. /halve=0 passes without a chain, since it asks for no halving.
  if (args.halve > 0 && args.chain.empty()) return refused("Error: /halve goes with /chain=NAME");
  return study_end(make_grid(args));
}

}  // namespace

const Command kGridCommand{"grid", grid_command, "TEMPLATE PARAMETERS... {options} [korva words]",
                           "writes one input per case from a template, its placeholders {NAME}\n"
                           "filled ({{ and }} are braces), and prints a case file with each case's\n"
                           "parameters on a param line before its korva line",
                           &kGridOptions, "grid cooler.inp T=300:400:25 P=1,2,5 /batch > study.txt"};

}  // namespace sweep
