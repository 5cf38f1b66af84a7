/*
 * Holds what the commands have in common: parsing with the check for a case file, choosing whose
 * states go into the views, finding korva, and turning tallies and studies into exit statuses.
 * Failures come back as false with the text in err, which the command hands on through its
 * CommandEnd; nothing is printed here.
 */
#include "sweep/commands/commands.h"

#include "platform/child.h"
#include "platform/platform.h"
#include "sweep/backend.h"
#include "sweep/paths.h"
#include "sweep/cluster/cluster_backend.h"
#include "sweep/summary.h"

namespace sweep {

bool is_sweep_option(const std::string& word) {
  for (const OptionTable* table : {&kRunOptions, &kStatusOptions, &kReportOptions, &kSubmitOptions})
    if (names_option(word, *table)) return true;
  return false;
}

bool parse_case_command(const std::vector<std::string>& words, const OptionTable& table, Options& options,
                        std::string* err) {
  if (!parse_options(words, table, options, err)) return false;
  // True promises at least one word, so callers may read options.words[0] unchecked.
  if (!options.words.empty()) return true;
  *err = "Error: no case file given";
  return false;
}

namespace {

// Every back end that a sweep's cases may have gone to: this machine and
// each scheduler's cluster (a new scheduler is added in
// cluster/schedulers.cc).
std::vector<Backend*> backends() {
  std::vector<Backend*> all{&this_machine_backend()};
  for (Scheduler* scheduler : schedulers()) all.push_back(&cluster_backend(*scheduler));
  return all;
}

}  // namespace

ViewSettings view_settings(const CaseFile& file) {
  // The first back end that holds submitted cases of the file wins, this machine being asked
  // before the schedulers; states of two are never merged. A back end without a state reader is
  // passed over.
  for (Backend* backend : backends())
    if (const StateReader* states = backend->states(); states && states->has_submitted(file))
      return ViewSettings{states};
  return ViewSettings{};
}

bool read_views(const CaseFile& file, std::vector<CaseView>& views, std::string* err) {
  return read_case_views(file, view_settings(file), views, err);
}

bool korva_beside(std::string& korva, std::string* err) {
  const std::string self = platform::own_program_file();
  const std::size_t start = name_start(self);
  // A program path with no folder part leaves korva empty, which fails below without testing any
  // file. Otherwise /opt/bin/ksweep gives /opt/bin/korva plus the platform's suffix.
  korva = start == 0 ? "" : self.substr(0, start) + "korva" + platform::kProgramSuffix;
  if (!korva.empty() && platform::file_status_ok(korva)) return true;
  *err = "Error: no korva beside ksweep: " + korva;
  return false;
}

PageSettings page_settings(const OptionValue& path, const Options& options) {
  return PageSettings{path.text, int(options.refresh.number)};
}

int exit_status_of(const Tally& tally) { return all_done(tally) ? kExitAllDone : kExitNotAllDone; }

void study_args(const Options& options, StudyArgs& args) {
  // Reads the first word unchecked, so the caller must have refused an empty list before.
  args.template_path = options.words[0];
  args.into = options.into.text;
  args.out = options.out.text;
  args.has_runid = options.runid.given;
  args.runid = options.runid.text;
  args.folder_per_case = options.folder_per_case.given;
  args.korva_words = options.passed;
}

CommandEnd study_end(bool made) {
  CommandEnd end = finished(made ? kExitAllDone : kExitNotAllDone);
  // sweep_main looks at the interrupt before it returns the status, so a noted interrupt overrides
  // the exit status chosen above.
  end.interrupt = platform::noted_interrupt();
  return end;
}

}  // namespace sweep
