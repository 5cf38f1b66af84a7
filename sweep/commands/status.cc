/*
 * Goes through the views of a case file block by block, counts every case in a tally, and shows
 * the cases as a table, as tab-separated lines or as a new case file. The two line formats are
 * written as the blocks come, while the table is gathered and printed after the last block
 * together with the totals. A case file being written is closed with a flag that tells whether the
 * reading succeeded. The exit status comes from the tally, so it speaks for the whole sweep
 * whatever was shown.
 */
#include <cstdio>

#include "sweep/case_file_out.h"
#include "sweep/commands/commands.h"
#include "sweep/summary.h"

namespace sweep {

namespace {

constexpr OptionRule kOptions[] = {
    {.name = "/failed", .form = ValueForm::flag, .field = &Options::failed,
     .help = "only the cases that are not done"},
    {.name = "/tsv", .form = ValueForm::flag, .field = &Options::tsv,
     .help = "tab-separated lines, for scripts and spreadsheets"},
    {.name = "/casefile", .form = ValueForm::flag, .field = &Options::casefile,
     .help = "a case file of the cases that are not done"},
    {.name = "/out", .form = ValueForm::text, .field = &Options::out, .value_name = "FILE",
     .help = "writes that case file into FILE, whole or not at all"},
};

CommandEnd status_command(const std::vector<std::string>& words) {
  Options options;
  CaseFile file;
  std::string err;
  if (!parse_case_command(words, kStatusOptions, options, &err)) return refused(err);
  // Checked before anything is read or opened, so a misplaced /out touches no file.
  if (options.out.given && !options.casefile.given) return refused("Error: /out goes with /casefile");
  if (!read_case_file(options.words[0], file, &err)) return refused(err);
  const bool case_list = options.casefile.given;
  CaseFileOut out;
  // Opened after the case file has been read, so that a bad CASEFILE is refused before an output
  // is begun.
  if (case_list && !open_case_file_out(options.out.text, out, &err)) return refused(err);
  Tally tally;
  tally.total = file.cases.size();
  ShownCases table;
  const auto show = [&](std::span<CaseView> views) {
    // True for the block that holds case 0, and passed on even when the filter left that block
    // with nothing to show.
    const bool first = case_index(file, views.front()) == 0;
    std::vector<const CaseView*> shown;
    for (const CaseView& v : views) {
      // Counted before the filter: with 10 cases of which 7 are done, /failed shows 3 but the
      // totals still cover 10.
      count(tally, v.record.outcome, v.queue);
      if ((options.failed.given || case_list) && v.record.outcome == Outcome::done) continue;
      // Pointers into the block's own views, good only until show returns; that is why both
      // writers are called inside it. /casefile goes before /tsv when both are given.
      if (case_list || options.tsv.given) shown.push_back(&v);
      else add_shown(table, file, v);
    }
    if (case_list) write_cases(out, file, shown, first);
    else if (options.tsv.given) print_tsv(stdout, shown, first);
  };
  // A sweep whose cases no back end holds is read a block of records at a
  // time, however large; a back end's states are of the whole sweep at once.
  if (!for_each_case(file, view_settings(file), show, &err)) {
    // The close gets a string of its own, so that err still holds the reason the reading failed.
    std::string ignored;
    close_case_file_out(out, false, &ignored);
    return refused(err);
  }
  // A failed close is refused too, since the case file may not have reached its place.
  if (case_list && !close_case_file_out(out, true, &err)) return refused(err);
  if (!case_list && !options.tsv.given) {
    print_shown(stdout, file, table);
    std::printf("%s\n", totals_line(tally).c_str());
  }
  return finished(exit_status_of(tally));
}

}  // namespace

const OptionTable kStatusOptions{kOptions, is_sweep_option, nullptr, 1, false, "status"};

const Command kStatusCommand{
    "status", status_command, "CASEFILE",
    "prints every case with its outcome, attempts and why, and the\n"
    "totals; a case whose record is of other words or input files shows\n"
    "as changed; the cases of a submitted sweep that have no record yet\n"
    "show as pending or running, or lost (with the scheduler's state) when\n"
    "their task ended without one",
    &kStatusOptions, "status study.txt /failed"};

}  // namespace sweep
