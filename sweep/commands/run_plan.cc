/*
 * Runs a plan with a korva runner and passes each case's end to the tally, the list of cases not
 * done and the display. The page is brought up to date once before the first case and then on
 * ticks.
 */
#include "sweep/commands/run_plan.h"

#include <memory>

#include "sweep/korva_runner.h"

namespace sweep {

RunEnd run_plan(const CaseFile& file, const std::vector<std::size_t>& plan, const std::string& korva,
                const RunSettings& settings, bool lines_only, Tally& tally, ShownCases& not_done,
                bool& all_written, LivePage& page) {
  const std::unique_ptr<CaseRunner> runner = korva_runner(korva);
  ProgressDisplay display = progress_display(lines_only);
  const auto records = [&] { return read_case_records(file); };
  update_page(page, display, file, false, records);
  all_written = true;
  const CaseEnded on_end = [&](const Case& c, const Record& record, bool written, const RunProgress&) {
    count(tally, record.outcome);
    // The case's index is its distance from the start of file.cases, so c must be a reference into
    // that vector and not a copy.
    if (record.outcome != Outcome::done) add_shown(not_done, std::size_t(&c - file.cases.data()), record);
    all_written = all_written && written;
    show_case_end(display, record, written, settings.sweep_dir);
  };
  const RunTick on_tick = [&](const RunProgress& progress) {
    show_progress(display, progress);
    update_page(page, display, file, false, records);
  };
  // With neither a terminal nor a page to refresh, an empty tick is passed.
  const RunEnd ended =
      run_cases(file, plan, settings, *runner, on_end, display.terminal || page.on ? on_tick : RunTick());
  clear_progress(display);
  return ended;
}

}  // namespace sweep
