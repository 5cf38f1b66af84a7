/*
 * Runs the cases within submit itself, which returns only when run_cases has ended. The runner
 * starts them, the recorder keeps their records, and the callbacks pass ends and ticks on to the
 * observers. The other methods answer for a back end without a queue.
 */
#include "sweep/backend.h"

#include <memory>

#include "sweep/disk_recorder.h"
#include "sweep/korva_runner.h"

namespace sweep {

namespace {

// Its cases are recorded as they end: there is no queue to ask, nothing of
// it to cancel and no task.
class ThisMachine : public Backend {
 public:
  bool usable(const std::string&, std::string*) override { return true; }

  bool submit(const CaseFile& file, const std::vector<std::size_t>& cases, const Submission& submission,
              const RunObservers& observers, Submitted& submitted, std::string*) override {
    const std::unique_ptr<CaseRunner> runner = korva_runner(submission.korva);
    const std::unique_ptr<CaseRecorder> recorder = disk_recorder(file, submission.run.sweep_dir, submission.run.job);
    // Holds file by reference, so it is good only while this call lasts.
    const CurrentViews views = [&] { return recorded_views(file); };
    tell_started(observers, views);
    const CaseEnded on_end = [&](const Case& c, const Record& record, bool written, const RunProgress&) {
      // The case's index comes from its address, so run_cases must hand on the element of
      // file.cases itself, not a copy.
      tell_ended(observers, std::size_t(&c - file.cases.data()), case_view(file, c, record), written);
    };
    const RunTick on_tick = [&](const RunProgress& progress) { tell_tick(observers, progress, views); };
    // An empty RunTick when no observer wants ticks.
    const RunEnd ended = run_cases(file, cases, submission.run, *runner, *recorder, on_end,
                                   wants_ticks(observers) ? on_tick : RunTick());
    submitted.interrupt = ended.interrupt;
    submitted.halted = ended.halted;
    // True for an interrupted or halted run too; submitted tells the caller which.
    return true;
  }

  const StateReader* states() override { return nullptr; }

  bool cancel(const CaseFile&, std::string& said, std::string*) override {
    said.clear();
    return true;
  }

  bool lost_runs_again(const std::string&) override { return false; }

  CommandEnd run_task(const std::vector<std::string>&) override {
    return refused("Error: this machine runs no tasks of a submission");
  }
};

}  // namespace

Backend& this_machine_backend() {
  // Built on the first call and shared by later ones; it has no fields to carry over between runs.
  static ThisMachine machine;
  return machine;
}

}  // namespace sweep
