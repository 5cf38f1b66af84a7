#include "sweep/run_cases.h"

#include <algorithm>
#include <csignal>
#include <limits>

#include "platform/child.h"
#include "sweep/chain_waits.h"

namespace sweep {

namespace {

// How often the progress is told while nothing ends.
constexpr double kTickSeconds = 0.25;
constexpr double kOutsideInterruptHold = 1;

struct Slot {
  std::size_t id = 0;     // the runner's
  std::size_t index = 0;  // in file.cases
  std::string digest;     // of its input files as this attempt started
  double started = 0;     // monotonic
  double start_time = 0;  // seconds since 1970
  bool interrupted = false;  // an interrupt was passed on to it
  double asked_at = 0;       // when
  double kill_at = 0;        // when it is ended outright unless it has stopped
  double killed_at = -1;     // when it first was; negative until then
  bool timed_out = false;
  std::vector<Attempt> earlier;  // the case's attempts before this one
};

// A case between two attempts.
struct Waiting {
  double due = 0;  // monotonic
  std::size_t index = 0;
  Record record;   // of its last attempt, with every attempt so far
};

// When the loop next acts on a running case unless it ends first: at the
// end of its grace once interrupted, else at its time limit (never without
// one).
double slot_due(const Slot& slot, double timeout) {
  if (slot.interrupted) return slot.kill_at;
  return timeout > 0 ? slot.started + timeout : std::numeric_limits<double>::infinity();
}

void end_outright(CaseRunner& runner, Slot& slot, double now, double grace) {
  runner.kill(slot.id);
  if (slot.killed_at < 0) slot.killed_at = now;
  // Should it outlive even that, it is ended again after another grace (a
  // second at least, not in a busy loop).
  slot.kill_at = now + std::max(grace, 1.0);
}

void interrupt(CaseRunner& runner, Slot& slot, bool terminate, double now, double grace) {
  slot.interrupted = true;
  slot.asked_at = now;
  slot.kill_at = now + grace;
  // A child that cannot be asked is ended at once.
  if (!runner.interrupt(slot.id, terminate)) end_outright(runner, slot, now, grace);
}

}  // namespace

RunEnd run_cases(const CaseFile& file, const std::vector<std::size_t>& plan, const RunSettings& settings,
                 CaseRunner& runner, CaseRecorder& recorder, const CaseEnded& on_end, const RunTick& on_tick) {
  RunProgress progress;
  progress.tally.total = plan.size();
  progress.started = runner.now();
  // The cases' starts are told on the forward clock, set once to the time
  // of day: a case that starts as another ends never seems to begin before
  // that end (start plus wall), however the two clocks drift apart.
  const double to_time_of_day = runner.time_now() - progress.started;
  std::vector<Slot> slots;
  std::vector<Waiting> waiting;
  const unsigned jobs = std::max(1u, settings.jobs);
  slots.reserve(jobs);
  std::size_t next = 0;
  bool more = true;  // until the cases to take run out
  const auto take_next = [&](std::size_t& index) {
    if (settings.take) more = settings.take(index);
    else if ((more = next < plan.size())) index = plan[next++];
    return more;
  };
  // Only an interrupt that ksweep itself received stops the sweep. One that
  // ended a case's korva alone (the engine killed itself so, or someone
  // ended that process) is the case's outcome. Where a scheduler or a
  // service manager ends the whole process tree, ksweep receives it too,
  // and a wait reports it before an end it finds at the same time.
  int stopped_by = 0;
  HaltWatch halt = halt_watch(settings.halt, settings.file_cases);
  const auto stopping = [&] { return stopped_by || !halt.stopped.empty(); };

  ChainWaits chains = chain_waits(file, plan);

  const auto tell = [&](const Case& c, const Record& record) {
    const bool written = recorder.write(c, record);
    ++progress.finished;
    count(progress.tally, record.outcome);
    progress.running = slots.size();
    on_end(c, record, written, progress);
  };
  const NotRun not_run = [&](std::size_t index, Record& record) { tell(file.cases[index], record); };
  // A case a halved step adds is written by the recorder and appended to
  // the file's cases by the settings.
  const AddCase add = [&](AddedCase& added, std::size_t& at) {
    if (!words_fit(file, added.words) || !recorder.add(added)) return false;
    at = settings.add_case(std::move(added));
    ++progress.tally.total;
    return true;
  };
  // The case's last attempt is over: its record, with every attempt. A
  // case a halved step added that ends lets the case that waits for it go
  // on: again from it when it is done, else ending as its last attempt did.
  const auto close = [&](const Case& c, Record& ended_record) {
    std::size_t index = std::size_t(&c - file.cases.data());
    Record record = std::move(ended_record);
    for (;;) {
      if (record.outcome != Outcome::done && settings.add_case && !stopping() &&
          halve_step(chains, file, index, record, add)) {
        if (settings.record_waits) recorder.write(file.cases[index], record);
        return;
      }
      note_case_end(halt, record.outcome);
      tell(file.cases[index], record);
      case_ended(chains, file, index, record.outcome, not_run);
      Parked next;
      if (!unpark(chains, index, next)) return;
      // A sweep that stops runs nothing again: it ends as it was.
      if (record.outcome == Outcome::done && !stopping()) {
        chains.started_from[next.index] = index;
        waiting.push_back({runner.now(), next.index, std::move(next.record)});
        return;
      }
      index = next.index;
      record = std::move(next.record);
    }
  };

  // After a case that an interrupt from outside ended, nothing starts for a
  // moment: a scheduler's cancel reaches the cases' engines and this
  // process nearly together, and under load this process's own interrupt
  // can come a little after a case's end has freed its slot.
  double hold_until = 0;
  // start_error: the system's message when korva could not be started.
  const auto finish = [&](Slot& slot, CaseEnd end, double wall, double now, const std::string& start_error) {
    const Case& c = file.cases[slot.index];
    AttemptEnd attempt;
    attempt.korva = end;
    attempt.korva.interrupted = slot.interrupted;
    attempt.korva.timed_out = slot.timed_out;
    attempt.start = slot.start_time;
    attempt.wall = wall;
    attempt.digest = std::move(slot.digest);
    attempt.from_outside = end.started && !slot.interrupted && platform::interrupt_of(end.end) != 0;
    if (attempt.from_outside) hold_until = now + kOutsideInterruptHold;
    attempt.timeout = settings.timeout;
    if (slot.killed_at >= 0) attempt.ended_after = slot.killed_at - slot.asked_at;
    attempt.start_error = start_error;
    Record record = recorder.end(c, attempt);
    if (const std::size_t from = chosen_start(chains, slot.index); from != kNoStart)
      record.from = file.cases[from].runid;
    record.attempts = std::move(slot.earlier);
    record.attempts.push_back({slot.start_time, record.outcome, record.why});
    note_attempt(halt, record.outcome, record.why);
    if (!stopping() && runs_again(settings.retry, record.outcome, attempt.from_outside, record.attempts.size())) {
      const double wait = retry_wait(settings.retry, record.attempts.size());
      waiting.push_back({now + wait, slot.index, std::move(record)});
      return;
    }
    close(c, record);
  };

  const auto start = [&](std::size_t index, std::vector<Attempt> earlier) {
    Slot slot;
    slot.index = index;
    slot.earlier = std::move(earlier);
    const Case& c = file.cases[index];
    AttemptStart how;
    const bool ready = recorder.start(c, how);
    // korva INPUT OLDRUNID NEWRUNID, from the case the chain chose.
    if (const std::size_t from = chosen_start(chains, index); from != kNoStart && how.words.size() > 1)
      how.words[1] = file.cases[from].runid;
    slot.started = runner.now();
    slot.start_time = to_time_of_day + slot.started;
    std::string why;
    const bool started = ready && runner.start(c, how, slot.id, &why);
    slot.digest = std::move(how.digest);
    if (!started) {
      finish(slot, CaseEnd{}, 0, slot.started, why);
      return;
    }
    slots.push_back(std::move(slot));
  };

  // The first interrupt asks every case to stop; another ends them.
  const auto interrupted = [&](double now) {
    const bool again = stopped_by != 0;
    stopped_by = runner.interrupt_received();
    for (Slot& slot : slots) {
      if (again)
        end_outright(runner, slot, now, settings.grace);
      else
        interrupt(runner, slot, stopped_by == SIGTERM, now, settings.grace);
    }
  };

  while ((!stopping() && (more || !waiting.empty() || !chains.ready.empty())) || !slots.empty()) {
    // An interrupt that came while a case's end was taken starts nothing
    // more: a scheduler's cancel reaches the cases' engines, whose ends
    // free their slots, and this process nearly together.
    if (!stopping() && runner.interrupt_waiting()) interrupted(runner.now());
    // A retry that is due first, then the next case of the plan.
    while (!stopping() && slots.size() < jobs && runner.now() >= hold_until) {
      const double now = runner.now();
      const auto due = std::min_element(waiting.begin(), waiting.end(),
                                        [](const Waiting& a, const Waiting& b) { return a.due < b.due; });
      if (due != waiting.end() && due->due <= now) {
        const std::size_t index = due->index;
        std::vector<Attempt> earlier = std::move(due->record.attempts);
        waiting.erase(due);
        start(index, std::move(earlier));
      } else if (!chains.ready.empty()) {
        const std::size_t index = chains.ready.front();
        chains.ready.pop_front();
        start(index, {});
      } else if (std::size_t index = 0; more && take_next(index)) {
        // A case whose start case is still to end waits for it.
        if (take_case(chains, file, index, not_run)) start(index, {});
      } else {
        break;
      }
    }
    // The last case to take was none, or was not run.
    if (slots.empty() && waiting.empty() && runner.now() >= hold_until) continue;
    progress.running = slots.size();

    std::size_t id = 0;
    CaseEnd end;
    double wait = on_tick ? kTickSeconds : 3600;
    const double before = runner.now();
    for (const Slot& slot : slots) wait = std::min(wait, slot_due(slot, settings.timeout) - before);
    if (!stopping())
      for (const Waiting& w : waiting) wait = std::min(wait, w.due - before);
    if (!stopping() && hold_until > before) wait = std::min(wait, hold_until - before);
    const CaseRunner::Waited waited = runner.wait(std::max(0.0, wait), id, end);
    const double now = runner.now();

    if (waited == CaseRunner::Waited::ended) {
      const auto at = std::find_if(slots.begin(), slots.end(), [&](const Slot& s) { return s.id == id; });
      Slot slot = std::move(*at);
      slots.erase(at);
      runner.release(id, slot.interrupted);
      finish(slot, end, now - slot.started, now, "");
    } else if (waited == CaseRunner::Waited::interrupt) {
      interrupted(now);
    }

    // A case whose time is up is asked to stop, one that outlived its grace
    // is ended.
    for (Slot& slot : slots) {
      if (now < slot_due(slot, settings.timeout)) continue;
      if (slot.interrupted) {
        end_outright(runner, slot, now, settings.grace);
      } else {
        slot.timed_out = true;
        interrupt(runner, slot, true, now, settings.grace);
      }
    }
    // A sweep that stops runs no more attempts: the waiting cases keep
    // the outcome of their last one.
    if (stopping()) {
      for (Waiting& w : waiting) close(file.cases[w.index], w.record);
      waiting.clear();
    }
    if (on_tick) on_tick(progress);
  }
  return RunEnd{stopped_by, halt.stopped};
}

}  // namespace sweep
