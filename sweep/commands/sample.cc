/*
 * Turns the words of the sample command into the SampleArgs that make_sample works from, and ends
 * the command with that call's result. The words are parsed against one option table, which the
 * command's help entry also points to, so a rule's limits and its help stand side by side. What
 * can be refused without knowing the design is refused first: bad options, no template, no ranges.
 * The values are then copied over, with care that an option left out stays distinct from one given
 * as zero.
 */
#include "sweep/commands/command_table.h"
#include "sweep/commands/commands.h"
#include "sweep/study/sample.h"
#include "sweep/study/sample_designs.h"
#include "xeq/command_line.h"

namespace sweep {

namespace {

// The first rule has no name: it only adds the help of the range words, which are positional. The
// needs texts repeat low and high by hand, so a changed limit needs its text changed too. /seed
// stops at 18 nines, which a signed 64-bit number holds.
constexpr OptionRule kOptions[] = {
    {.value_name = "NAME=LOW:HIGH",
     .help = "a range: uniform; LOW:HIGH/log log-uniform, LOW:HIGH/int\n"
             "whole numbers, NAME=a,b,c one of a list"},
    {.name = "/design", .form = ValueForm::needed_text, .field = &Options::design, .value_name = "DESIGN",
     .help = "random, lhs (a Latin hypercube), sobol, oat (one at a\n"
             "time about the centre), morris (elementary-effects\n"
             "trajectories) or saltelli (the cases of Sobol indices)",
     .required = true},
    {.name = "/n", .form = ValueForm::number, .low = 1, .high = 1000000, .field = &Options::n,
     .needs = "/n needs a whole number from 1 to 1000000", .value_name = "N",
     .help = "points (random, lhs, sobol), trajectories (morris) or\nblocks of k + 2 cases (saltelli)"},
    {.name = "/seed", .form = ValueForm::number, .low = 0, .high = 999999999999999999, .field = &Options::seed,
     .needs = "/seed needs a whole number of at most 18 digits", .value_name = "S",
     .help = "the same cases on every machine (random, lhs, morris);\n"
             "default: the seed of /out's design, else a new one"},
    {.name = "/levels", .form = ValueForm::number, .low = 2, .high = kMostLevels, .field = &Options::levels,
     .needs = "/levels needs a whole number from 2 to 1000", .value_name = "L",
     .help = "levels of each range (oat: 2, morris: 4)"},
    {.name = "/digits", .form = ValueForm::number, .low = 1, .high = 17, .field = &Options::digits,
     .needs = "/digits needs a whole number from 1 to 17", .value_name = "D",
     .help = "significant digits of the values (default: as many as\nread the value back exactly)"},
    {.name = "/into", .form = ValueForm::any_text, .field = &Options::into, .value_name = "FOLDER",
     .help = "where the inputs go (default: the template's folder);\n"
             "a folder of more than 1000 cases keeps the first 1000 and\n"
             "holds the later ones in subfolders 0001, 0002..."},
    {.name = "/folder-per-case", .form = ValueForm::flag, .field = &Options::folder_per_case,
     .help = "puts each case in a folder of its own, named after its runid"},
    {.name = "/runid", .form = ValueForm::any_text, .field = &Options::runid, .value_name = "PATTERN",
     .help = "the runids, with placeholders (default: the template's\nname and the case number)"},
    {.name = "/out", .form = ValueForm::any_text, .field = &Options::out, .value_name = "FILE",
     .help = "writes the case file into FILE, keeping its value lines"},
};

// The korva words begin with the first korva option.
constexpr OptionTable kSampleOptions{kOptions, nullptr, ::is_option_name, 0, false, "sample"};

// The first word left after the options is the template and the rest are ranges: "a.inp x=0:1
// y=1,2" leaves three words, so two ranges. No words at all brings the usage, a lone template the
// message about ranges.
CommandEnd sample_command(const std::vector<std::string>& words) {
  Options options;
  std::string err;
  if (!parse_options(words, kSampleOptions, options, &err)) return refused(err);
  if (options.words.empty()) return refused(usage_error(kSampleCommand));
  if (options.words.size() < 2)
    return refused("Error: no ranges given (NAME=LOW:HIGH, NAME=LOW:HIGH/log, NAME=LOW:HIGH/int or NAME=a,b,c)");
  SampleArgs args;
  study_args(options, args);
  // The words are copied as typed; a malformed range is not noticed here.
  args.ranges.assign(options.words.begin() + 1, options.words.end());
  args.design = options.design.text;
  // /n and /seed carry a flag beside the number. For the seed this is needed, since 0 is a seed
  // that can be typed and so cannot stand for "not given".
  args.has_n = options.n.given;
  args.n = options.n.number;
  args.has_seed = options.seed.given;
  // The cast cannot change the value, as the rule lets through 0 to 999999999999999999.
  args.seed = std::uint64_t(options.seed.number);
  // Here 0 does stand for "not given": /levels starts at 2 and /digits at 1, so neither can be
  // typed as 0.
  args.levels = options.levels.given ? int(options.levels.number) : 0;
  args.digits = options.digits.given ? int(options.digits.number) : 0;
  return study_end(make_sample(args));
}

}  // namespace

// The example has three ranges, so by the help of /n a saltelli block is 3 + 2 = 5 cases and /n=8
// makes 8 * 5 = 40.
const Command kSampleCommand{"sample", sample_command, "TEMPLATE NAME=RANGE... {options} [korva words]",
                             "writes one input per case of a design over the named ranges, from a\n"
                             "template as grid does, and prints a case file with each case's values\n"
                             "on a param line before its korva line",
                             &kSampleOptions,
                             "sample ishigami.inp x1=-3.14159:3.14159 x2=-3.14159:3.14159 x3=-3.14159:3.14159 /design=saltelli /n=8 /batch /out=study.txt"};

}  // namespace sweep
