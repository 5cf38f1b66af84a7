#include "sweep/run_cases.h"

#include <algorithm>
#include <csignal>
#include <deque>
#include <limits>
#include <unordered_map>

#include "platform/child.h"
#include "sweep/chain_steps.h"
#include "sweep/why.h"

namespace sweep {

namespace {

// How often the progress is told while nothing ends.
constexpr double kTickSeconds = 0.25;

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

// Where a case of the file stands in this run, for the cases that start
// from it: not of this run (done before, or another's share), of the plan
// and not taken yet, taken and not yet ended, or ended with its outcome
// (the Outcome's value).
constexpr unsigned char kNotOfRun = 0xff;
constexpr unsigned char kPlanned = 0xfe;
constexpr unsigned char kTaken = 0xfd;
unsigned char ended_as(Outcome outcome) { return static_cast<unsigned char>(outcome); }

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

  // Each case's standing in this run, and the cases taken that wait for
  // their start case to end (by its index), or whose start case is done.
  std::vector<unsigned char> standing(file.cases.size(), kNotOfRun);
  if (!settings.take)
    for (const std::size_t i : plan) standing[i] = kPlanned;
  std::unordered_map<std::size_t, std::vector<std::size_t>> held;
  std::deque<std::size_t> ready;

  const auto tell = [&](const Case& c, const Record& record) {
    const bool written = recorder.write(c, record);
    ++progress.finished;
    count(progress.tally, record.outcome);
    progress.running = slots.size();
    on_end(c, record, written, progress);
  };
  // What the chains decide: the case each one starts from when not its
  // start case of the file, the cases that wait for a case a halved step
  // added (by its index), and the halvings of each step (by the case whose
  // step it is, which each added case is known by).
  const ChainRule& rule = file.chain;
  std::unordered_map<std::size_t, std::size_t> started_from, step_of;
  struct Parked {
    std::size_t index = 0;
    Record record;  // of its last attempt
  };
  std::unordered_map<std::size_t, Parked> parked;
  std::unordered_map<std::size_t, int> halvings;
  const auto done = [&](std::size_t i) { return standing[i] == ended_as(Outcome::done) || standing[i] == kNotOfRun; };
  // The cases that halved steps of an earlier run added, by the folder and
  // runid of their step: a step goes on from the nearest done one, and a
  // new one takes a number of its own.
  std::unordered_map<std::string, std::vector<std::size_t>> added_for;
  const auto step_key = [&](std::size_t folder, const std::string& runid) {
    return std::to_string(folder) + '\n' + runid;
  };
  if (rule.halve > 0)
    for (std::size_t i = 0; i < file.cases.size(); ++i)
      if (file.cases[i].added) added_for[step_key(file.cases[i].folder, step_runid(file.cases[i].runid))].push_back(i);
  if (!added_for.empty())
    for (std::size_t i = 0; i < file.cases.size(); ++i)
      if (const auto at = added_for.find(step_key(file.cases[i].folder, file.cases[i].runid)); at != added_for.end())
        for (const std::size_t a : at->second) step_of[a] = i;

  // The case index starts from as it is taken. A step that halvings of an
  // earlier run left goes on from the last case they added when that is
  // still to run (it waits for it, as the step did), else from the nearest
  // one done; any other from its start case.
  const auto start_of = [&](std::size_t index) {
    const auto earlier = added_for.find(step_key(file.cases[index].folder, file.cases[index].runid));
    if (earlier == added_for.end()) return file.cases[index].start;
    for (auto a = earlier->second.rbegin(); a != earlier->second.rend(); ++a)
      if (standing[*a] == kPlanned || standing[*a] == kTaken) return started_from[index] = *a;
    const std::size_t near = nearest_of(file, index, earlier->second, done);
    if (near == kNoStart) return file.cases[index].start;
    return started_from[index] = near;
  };

  // The cases that wait for index, which has ended so: each runs once its
  // start case is done, or (/nearest) from the nearest done case of its
  // chain, else is not run, and so on down its chain (a list, not a
  // recursion, for a chain of any length).
  const auto release = [&](std::size_t index) {
    std::vector<std::size_t> ended{index};
    while (!ended.empty()) {
      const std::size_t start = ended.back();
      ended.pop_back();
      const auto at = held.find(start);
      if (at == held.end()) continue;
      const std::vector<std::size_t> waiting_cases = std::move(at->second);
      held.erase(at);
      for (const std::size_t i : waiting_cases) {
        // A step that waited for a case an earlier run added goes on from
        // its own start case when that one is not done.
        if (const auto chosen = started_from.find(i); chosen != started_from.end() && chosen->second == start &&
                                                      standing[start] != ended_as(Outcome::done)) {
          started_from.erase(chosen);
          const std::size_t own = file.cases[i].start;
          if (own == kNoStart || done(own)) {
            ready.push_back(i);
          } else {
            held[own].push_back(i);
            if (standing[own] < kTaken) ended.push_back(own);
          }
          continue;
        }
        const bool start_done = standing[start] == ended_as(Outcome::done);
        const std::size_t nearest = !start_done && rule.nearest ? nearest_done(file, i, done) : kNoStart;
        if (start_done || nearest != kNoStart) {
          if (!start_done) started_from[i] = nearest;
          ready.push_back(i);
          continue;
        }
        Record record = case_record(file, file.cases[i]);
        record.why = start_not_done(file.cases[start].runid, Outcome(standing[start]));
        standing[i] = ended_as(Outcome::not_run);
        tell(file.cases[i], record);
        ended.push_back(i);
      }
    }
  };
  // A case that failed from a done start: a case halfway between them is
  // added and run first, the failed case waiting for it, while its step
  // has halvings left. False when none is added.
  const auto halve = [&](std::size_t index, Record& record) {
    if (rule.halve == 0 || !settings.add_case || stopping()) return false;
    const auto of_step = step_of.find(index);
    const std::size_t step = of_step == step_of.end() ? index : of_step->second;
    const auto from_at = started_from.find(index);
    const std::size_t from = from_at == started_from.end() ? file.cases[index].start : from_at->second;
    Case added;
    const std::vector<std::size_t>& earlier = added_for[step_key(file.cases[step].folder, file.cases[step].runid)];
    if (from == kNoStart || !done(from) || halvings[step] >= rule.halve ||
        !halfway_case(file, index, from, step, int(earlier.size()) + 1, added) || !recorder.add(added))
      return false;
    const std::size_t at = settings.add_case(std::move(added));  // file.cases may move
    added_for[step_key(file.cases[at].folder, file.cases[step].runid)].push_back(at);
    standing.resize(file.cases.size(), kNotOfRun);
    standing[at] = kTaken;
    step_of[at] = step;
    ++halvings[step];
    ++progress.tally.total;
    parked[at] = Parked{index, std::move(record)};
    ready.push_back(at);
    return true;
  };
  // The case's last attempt is over: its record, with every attempt. A
  // case a halved step added that ends lets the case that waits for it go
  // on: again from it when it is done, else ending as its last attempt did.
  const auto close = [&](const Case& c, Record& ended_record) {
    std::size_t index = std::size_t(&c - file.cases.data());
    Record record = std::move(ended_record);
    while (record.outcome == Outcome::done || !halve(index, record)) {
      note_case_end(halt, record.outcome);
      standing[index] = ended_as(record.outcome);
      tell(file.cases[index], record);
      release(index);
      const auto at = parked.find(index);
      if (at == parked.end()) return;
      Parked next = std::move(at->second);
      parked.erase(at);
      // A sweep that stops runs nothing again: it ends as it was.
      if (record.outcome == Outcome::done && !stopping()) {
        started_from[next.index] = index;
        waiting.push_back({runner.now(), next.index, std::move(next.record)});
        return;
      }
      index = next.index;
      record = std::move(next.record);
    }
  };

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
    attempt.timeout = settings.timeout;
    if (slot.killed_at >= 0) attempt.ended_after = slot.killed_at - slot.asked_at;
    attempt.start_error = start_error;
    Record record = recorder.end(c, attempt);
    if (const auto from = started_from.find(slot.index); from != started_from.end())
      record.from = file.cases[from->second].runid;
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
    if (const auto from = started_from.find(index); from != started_from.end() && how.words.size() > 1)
      how.words[1] = file.cases[from->second].runid;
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

  while ((!stopping() && (more || !waiting.empty() || !ready.empty())) || !slots.empty()) {
    // An interrupt that came while a case's end was taken starts nothing
    // more: a scheduler's cancel reaches the cases' engines, whose ends
    // free their slots, and this process nearly together.
    if (!stopping() && runner.interrupt_waiting()) interrupted(runner.now());
    // A retry that is due first, then the next case of the plan.
    while (!stopping() && slots.size() < jobs) {
      const double now = runner.now();
      const auto due = std::min_element(waiting.begin(), waiting.end(),
                                        [](const Waiting& a, const Waiting& b) { return a.due < b.due; });
      if (due != waiting.end() && due->due <= now) {
        const std::size_t index = due->index;
        std::vector<Attempt> earlier = std::move(due->record.attempts);
        waiting.erase(due);
        start(index, std::move(earlier));
      } else if (!ready.empty()) {
        const std::size_t index = ready.front();
        ready.pop_front();
        start(index, {});
      } else if (std::size_t index = 0; more && take_next(index)) {
        // A case whose start case is still to end waits for it; one taken
        // after its start case ended not done is not run.
        standing[index] = kTaken;
        const std::size_t from = start_of(index);
        if (from != kNoStart && !done(from)) {
          held[from].push_back(index);
          if (standing[from] < kTaken) release(from);
        } else {
          start(index, {});
        }
      } else {
        break;
      }
    }
    // The last case to take was none, or was not run.
    if (slots.empty() && waiting.empty()) continue;
    progress.running = slots.size();

    std::size_t id = 0;
    CaseEnd end;
    double wait = on_tick ? kTickSeconds : 3600;
    const double before = runner.now();
    for (const Slot& slot : slots) wait = std::min(wait, slot_due(slot, settings.timeout) - before);
    if (!stopping())
      for (const Waiting& w : waiting) wait = std::min(wait, w.due - before);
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
