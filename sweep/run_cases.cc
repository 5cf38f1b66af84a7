#include "sweep/run_cases.h"

#include <algorithm>
#include <csignal>

#include "platform/platform.h"
#include "sweep/input_digest.h"

namespace sweep {

namespace {

// How often the progress is told while nothing ends.
constexpr double kTickSeconds = 0.25;

struct Slot {
  std::size_t id = 0;     // the runner's
  std::size_t index = 0;  // in file.cases
  std::string digest;     // of its input files as it started
  double started = 0;     // monotonic
  long long start_time = 0;
  double kill_at = 0;  // 0 until an interrupt was passed on
  bool interrupted = false;
  bool timed_out = false;
};

std::string in_dir(const std::string& dir, const std::string& name) {
  return dir + platform::kNativeSeparator + name;
}

void interrupt(CaseRunner& runner, Slot& slot, bool terminate, double now, double grace) {
  slot.interrupted = true;
  slot.kill_at = now + grace;
  // A child that cannot be asked is ended at once.
  if (!runner.interrupt(slot.id, terminate)) runner.kill(slot.id);
}

}  // namespace

int run_cases(const CaseFile& file, const std::vector<std::size_t>& plan, const RunSettings& settings,
              CaseRunner& runner, const CaseEnded& on_end, const RunTick& on_tick) {
  RunProgress progress;
  progress.tally.total = plan.size();
  progress.started = runner.now();
  std::vector<Slot> slots;
  const unsigned jobs = std::max(1u, settings.jobs);
  slots.reserve(jobs);
  std::size_t next = 0;
  int stopped_by = 0;
  // A case's korva that ended by an interrupt ksweep did not pass on was
  // reached from outside, as a scheduler ends a whole process tree, its
  // deepest processes first: ksweep's own interrupt may still be on its way.
  // No case starts after it, as after an interrupt of ksweep; the running
  // ones go on.
  int outside = 0;

  auto finish = [&](const Slot& slot, CaseEnd end, double wall, const std::string& why) {
    const Case& c = file.cases[slot.index];
    end.interrupted = slot.interrupted;
    end.timed_out = slot.timed_out;
    Record record = ended_record(file, c, classify_case(file.folders[c.folder].path, c.runid, end),
                                 slot.start_time, wall, settings.job);
    record.why = why;
    record.digest = slot.digest;
    const bool written = write_record(settings.sweep_dir, case_key(file, c), record);
    ++progress.finished;
    count(progress.tally, record.outcome);
    progress.running = slots.size();
    on_end(c, record, written, progress);
  };

  while ((!stopped_by && !outside && next < plan.size()) || !slots.empty()) {
    while (!stopped_by && !outside && slots.size() < jobs && next < plan.size()) {
      Slot slot;
      slot.index = plan[next++];
      const Case& c = file.cases[slot.index];
      const std::string key = case_key(file, c);
      slot.digest = input_digest(file.folders[c.folder].path, c.words);
      slot.started = runner.now();
      slot.start_time = runner.time_now();
      std::string why;
      if (!runner.start(c, file.folders[c.folder].path, in_dir(settings.sweep_dir, key + ".out"),
                        in_dir(settings.sweep_dir, key + ".err"), slot.id, &why)) {
        finish(slot, CaseEnd{}, 0, why);
        continue;
      }
      slots.push_back(slot);
    }
    if (slots.empty()) continue;
    progress.running = slots.size();

    double now = runner.now();
    double wait = on_tick ? kTickSeconds : 3600;
    for (const Slot& slot : slots) {
      if (slot.kill_at > 0) wait = std::min(wait, slot.kill_at - now);
      if (settings.timeout > 0 && !slot.interrupted) wait = std::min(wait, slot.started + settings.timeout - now);
    }
    std::size_t id = 0;
    CaseEnd end;
    const CaseRunner::Waited waited = runner.wait(std::max(0.0, wait), id, end);
    now = runner.now();

    if (waited == CaseRunner::Waited::ended) {
      const auto at = std::find_if(slots.begin(), slots.end(), [&](const Slot& s) { return s.id == id; });
      const Slot slot = *at;
      slots.erase(at);
      runner.release(id, slot.interrupted);
      if (!slot.interrupted && !outside) outside = platform::interrupt_of(end.end);
      finish(slot, end, now - slot.started, "");
    } else if (waited == CaseRunner::Waited::interrupt) {
      // The first interrupt asks every case to stop; another ends them.
      const bool again = stopped_by != 0;
      stopped_by = runner.interrupt_received();
      for (Slot& slot : slots) {
        if (again)
          runner.kill(slot.id);
        else
          interrupt(runner, slot, stopped_by == SIGTERM, now, settings.grace);
      }
    }

    for (Slot& slot : slots) {
      if (settings.timeout > 0 && !slot.interrupted && now >= slot.started + settings.timeout) {
        slot.timed_out = true;
        interrupt(runner, slot, true, now, settings.grace);
      } else if (slot.kill_at > 0 && now >= slot.kill_at) {
        runner.kill(slot.id);
        slot.kill_at = now + settings.grace;
      }
    }
    if (on_tick) on_tick(progress);
  }
  return stopped_by ? stopped_by : outside;
}

}  // namespace sweep
