#include "sweep/this_machine.h"

#include <memory>

#include "sweep/korva_runner.h"

namespace sweep {

RunEnd run_here(const CaseFile& file, const std::vector<std::size_t>& plan, const std::string& korva,
                const RunSettings& settings, const RunObservers& observers) {
  const std::unique_ptr<CaseRunner> runner = korva_runner(korva);
  const CurrentRecords records = [&] { return read_case_records(file); };
  tell_started(observers, records);
  const CaseEnded on_end = [&](const Case& c, const Record& record, bool written, const RunProgress&) {
    tell_ended(observers, std::size_t(&c - file.cases.data()), record, written);
  };
  const RunTick on_tick = [&](const RunProgress& progress) { tell_tick(observers, progress, records); };
  return run_cases(file, plan, settings, *runner, on_end, wants_ticks(observers) ? on_tick : RunTick());
}

}  // namespace sweep
