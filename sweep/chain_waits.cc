#include "sweep/chain_waits.h"

#include "sweep/chain_steps.h"
#include "sweep/why.h"

namespace sweep {

namespace {

// Where a case of the file stands in this run, for the cases that start
// from it: not of this run (done before, or another's share), of the plan
// and not taken yet, taken and not yet ended, or ended with its outcome
// (the Outcome's value).
constexpr unsigned char kNotOfRun = 0xff;
constexpr unsigned char kPlanned = 0xfe;
constexpr unsigned char kTaken = 0xfd;
unsigned char ended_as(Outcome outcome) { return static_cast<unsigned char>(outcome); }

bool is_done(const ChainWaits& waits, std::size_t i) {
  return waits.standing[i] == ended_as(Outcome::done) || waits.standing[i] == kNotOfRun;
}

std::string step_key(std::size_t folder, const std::string& runid) { return std::to_string(folder) + '\n' + runid; }

// The case index starts from as it is taken. A step that halvings of an
// earlier run left goes on from the last case they added when that is
// still to run (it waits for it, as the step did), else from the nearest
// one done; any other from its start case.
std::size_t start_of(ChainWaits& waits, const CaseFile& file, std::size_t index) {
  const auto earlier = waits.added_for.find(step_key(file.cases[index].folder, file.cases[index].runid));
  if (earlier == waits.added_for.end()) return file.cases[index].start;
  for (auto a = earlier->second.rbegin(); a != earlier->second.rend(); ++a)
    if (waits.standing[*a] == kPlanned || waits.standing[*a] == kTaken) return waits.started_from[index] = *a;
  const std::size_t near = nearest_of(file, index, earlier->second, [&](std::size_t i) { return is_done(waits, i); });
  if (near == kNoStart) return file.cases[index].start;
  return waits.started_from[index] = near;
}

// The cases that wait for index, which has ended: each runs once its start
// case is done, or (/nearest) from the nearest done case of its chain, else
// is not run, and so on down its chain (a list, not a recursion, for a
// chain of any length).
void release(ChainWaits& waits, const CaseFile& file, std::size_t index, const NotRun& not_run) {
  const auto done = [&](std::size_t i) { return is_done(waits, i); };
  std::vector<std::size_t> ended{index};
  while (!ended.empty()) {
    const std::size_t start = ended.back();
    ended.pop_back();
    const auto at = waits.held.find(start);
    if (at == waits.held.end()) continue;
    const std::vector<std::size_t> waiting_cases = std::move(at->second);
    waits.held.erase(at);
    for (const std::size_t i : waiting_cases) {
      // A step that waited for a case an earlier run added goes on from
      // its own start case when that one is not done.
      if (const auto chosen = waits.started_from.find(i);
          chosen != waits.started_from.end() && chosen->second == start &&
          waits.standing[start] != ended_as(Outcome::done)) {
        waits.started_from.erase(chosen);
        const std::size_t own = file.cases[i].start;
        if (own == kNoStart || done(own)) {
          waits.ready.push_back(i);
        } else {
          waits.held[own].push_back(i);
          if (waits.standing[own] < kTaken) ended.push_back(own);
        }
        continue;
      }
      const bool start_done = waits.standing[start] == ended_as(Outcome::done);
      const std::size_t nearest = !start_done && file.chain.nearest ? nearest_done(file, i, done) : kNoStart;
      if (start_done || nearest != kNoStart) {
        if (!start_done) waits.started_from[i] = nearest;
        waits.ready.push_back(i);
        continue;
      }
      Record record = case_record(file, file.cases[i]);
      record.why = start_not_done(file.cases[start].runid, Outcome(waits.standing[start]));
      waits.standing[i] = ended_as(Outcome::not_run);
      not_run(i, record);
      ended.push_back(i);
    }
  }
}

}  // namespace

ChainWaits chain_waits(const CaseFile& file, const std::vector<std::size_t>& plan) {
  ChainWaits waits;
  waits.standing.assign(file.cases.size(), kNotOfRun);
  for (const std::size_t i : plan) waits.standing[i] = kPlanned;
  if (file.chain.halve > 0)
    for (std::size_t i = 0; i < file.cases.size(); ++i)
      if (file.cases[i].added)
        waits.added_for[step_key(file.cases[i].folder, step_runid(file.cases[i].runid))].push_back(i);
  if (!waits.added_for.empty())
    for (std::size_t i = 0; i < file.cases.size(); ++i)
      if (const auto at = waits.added_for.find(step_key(file.cases[i].folder, file.cases[i].runid));
          at != waits.added_for.end())
        for (const std::size_t a : at->second) waits.step_of[a] = i;
  return waits;
}

bool take_case(ChainWaits& waits, const CaseFile& file, std::size_t index, const NotRun& not_run) {
  waits.standing[index] = kTaken;
  const std::size_t from = start_of(waits, file, index);
  if (from == kNoStart || is_done(waits, from)) return true;
  waits.held[from].push_back(index);
  // Taken after its start case ended not done: not run.
  if (waits.standing[from] < kTaken) release(waits, file, from, not_run);
  return false;
}

void case_ended(ChainWaits& waits, const CaseFile& file, std::size_t index, Outcome outcome, const NotRun& not_run) {
  waits.standing[index] = ended_as(outcome);
  release(waits, file, index, not_run);
}

bool halve_step(ChainWaits& waits, const CaseFile& file, std::size_t index, const Record& record, const AddCase& add) {
  if (file.chain.halve == 0) return false;
  const auto of_step = waits.step_of.find(index);
  const std::size_t step = of_step == waits.step_of.end() ? index : of_step->second;
  const std::size_t from = chosen_start(waits, index) != kNoStart ? chosen_start(waits, index) : file.cases[index].start;
  AddedCase added;
  const std::vector<std::size_t>& earlier = waits.added_for[step_key(file.cases[step].folder, file.cases[step].runid)];
  std::size_t at = 0;
  if (from == kNoStart || !is_done(waits, from) || waits.halvings[step] >= file.chain.halve ||
      !halfway_case(file, index, from, step, int(earlier.size()) + 1, added) || !add(added, at))
    return false;
  // file.cases may have moved.
  waits.added_for[step_key(file.cases[at].folder, file.cases[step].runid)].push_back(at);
  waits.standing.resize(file.cases.size(), kNotOfRun);
  waits.standing[at] = kTaken;
  waits.step_of[at] = step;
  ++waits.halvings[step];
  waits.parked[at] = Parked{index, record};
  waits.ready.push_back(at);
  return true;
}

bool unpark(ChainWaits& waits, std::size_t added, Parked& parked) {
  const auto at = waits.parked.find(added);
  if (at == waits.parked.end()) return false;
  parked = std::move(at->second);
  waits.parked.erase(at);
  return true;
}

std::size_t chosen_start(const ChainWaits& waits, std::size_t index) {
  const auto at = waits.started_from.find(index);
  return at == waits.started_from.end() ? kNoStart : at->second;
}

}  // namespace sweep
