#include "sweep/run_cases.h"

#include <algorithm>
#include <csignal>

#include "platform/platform.h"
#include "platform/pool.h"
#include "sweep/input_digest.h"
#include "sweep/outcome.h"
#include "xeq/child_args.h"

namespace {

// How often the progress is told while nothing ends.
constexpr double kTickSeconds = 0.25;

struct Slot {
  std::size_t index = 0;  // in file.cases
  std::string key;
  std::string digest;  // of its input files as it started
  double started = 0;  // monotonic
  long long start_time = 0;
  double kill_at = 0;  // 0 until an interrupt was passed on
  bool interrupted = false;
  bool timed_out = false;
};

Record record_of(const CaseFile& file, const Case& c, const std::string& key, long long job) {
  Record r;
  r.folder = file.folders[c.folder].shown;
  r.runid = c.runid;
  r.words = c.words;
  r.line = c.line;
  r.host = platform::host_name();
  r.out = key + ".out";
  r.err = key + ".err";
  r.job = job;
  return r;
}

std::string in_dir(const std::string& dir, const std::string& name) {
  return dir + platform::kNativeSeparator + name;
}

void interrupt(platform::Child& child, Slot& slot, bool terminate, double now, double grace) {
  slot.interrupted = true;
  slot.kill_at = now + grace;
  // A child that cannot be asked is ended at once.
  if (!platform::interrupt_child(child, terminate)) platform::kill_child(child);
}

}  // namespace

int run_cases(const CaseFile& file, const std::vector<std::size_t>& subset, const RunSettings& settings,
              const CaseEnded& on_end, const RunTick& on_tick) {
  RunProgress progress;
  progress.total = subset.size();
  progress.started = platform::monotonic_seconds();
  std::vector<platform::Child> children;
  std::vector<Slot> slots;
  const unsigned jobs = std::max(1u, settings.jobs);
  children.reserve(jobs);
  slots.reserve(jobs);
  std::size_t next = 0;
  int stopped_by = 0;
  // A case's korva that ended by an interrupt ksweep did not pass on was
  // reached from outside, as a scheduler ends a whole process tree, its
  // deepest processes first: ksweep's own interrupt may still be on its way.
  // No case starts after it, as after an interrupt of ksweep; the running
  // ones go on.
  int outside = 0;

  auto finish = [&](const Case& c, Record& record, const CaseEnd& end) {
    classify_case(file.folders[c.folder].path, c.runid, end, record);
    const bool written = write_record(settings.sweep_dir, case_key(record.folder, record.runid), record);
    ++progress.finished;
    ++progress.counts[int(record.outcome)];
    progress.running = children.size();
    on_end(c, record, written, progress);
  };

  while ((!stopped_by && !outside && next < subset.size()) || !children.empty()) {
    while (!stopped_by && !outside && children.size() < jobs && next < subset.size()) {
      const std::size_t index = subset[next++];
      const Case& c = file.cases[index];
      Slot slot;
      slot.index = index;
      slot.key = case_key(file.folders[c.folder].shown, c.runid);
      slot.digest = input_digest(file.folders[c.folder].path, c.words);
      slot.started = platform::monotonic_seconds();
      slot.start_time = platform::time_now();
      platform::Child child;
      const std::vector<std::string> argv{quote_program(settings.korva), c.words};
      if (!platform::start_child(settings.korva, argv, file.folders[c.folder].path,
                                 in_dir(settings.sweep_dir, slot.key + ".out"),
                                 in_dir(settings.sweep_dir, slot.key + ".err"), child)) {
        Record record = record_of(file, c, slot.key, settings.job);
        record.start = slot.start_time;
        record.digest = slot.digest;
        finish(c, record, CaseEnd{});
        continue;
      }
      children.push_back(child);
      slots.push_back(slot);
    }
    if (children.empty()) continue;
    progress.running = children.size();

    double now = platform::monotonic_seconds();
    double wait = on_tick ? kTickSeconds : 3600;
    for (const Slot& slot : slots) {
      if (slot.kill_at > 0) wait = std::min(wait, slot.kill_at - now);
      if (settings.timeout > 0 && !slot.interrupted) wait = std::min(wait, slot.started + settings.timeout - now);
    }
    platform::ChildEnd end;
    const int hit = platform::wait_any(children, int(std::max(0.0, wait) * 1000) + 1, end);
    now = platform::monotonic_seconds();

    if (hit >= 0) {
      const Slot slot = slots[std::size_t(hit)];
      platform::release_child(children[std::size_t(hit)], slot.interrupted);
      children.erase(children.begin() + hit);
      slots.erase(slots.begin() + hit);
      const Case& c = file.cases[slot.index];
      Record record = record_of(file, c, slot.key, settings.job);
      record.start = slot.start_time;
      record.wall = now - slot.started;
      record.digest = slot.digest;
      CaseEnd case_end;
      case_end.started = true;
      case_end.end = end;
      case_end.interrupted = slot.interrupted;
      case_end.timed_out = slot.timed_out;
      if (!slot.interrupted && !outside) outside = platform::interrupt_of(end);
      finish(c, record, case_end);
    } else if (hit == platform::kWaitInterrupt) {
      // The first interrupt asks every case to stop; another ends them.
      const bool again = stopped_by != 0;
      stopped_by = platform::interrupt_received();
      for (std::size_t i = 0; i < children.size(); ++i) {
        if (again)
          platform::kill_child(children[i]);
        else
          interrupt(children[i], slots[i], stopped_by == SIGTERM, now, settings.grace);
      }
    }

    for (std::size_t i = 0; i < children.size(); ++i) {
      Slot& slot = slots[i];
      if (settings.timeout > 0 && !slot.interrupted && now >= slot.started + settings.timeout) {
        slot.timed_out = true;
        interrupt(children[i], slot, true, now, settings.grace);
      } else if (slot.kill_at > 0 && now >= slot.kill_at) {
        platform::kill_child(children[i]);
        slot.kill_at = now + settings.grace;
      }
    }
    if (on_tick) on_tick(progress);
  }
  return stopped_by ? stopped_by : outside;
}
