#include "sweep/case_view.h"

#include <algorithm>
#include <thread>

#include "sweep/case_parameters.h"
#include "sweep/parallel_reads.h"

namespace sweep {

namespace {

// A case whose last run left results of its own to read values from:
// before the engine starts korva seeds the completion code file and removes
// the results of an earlier run, so a record with a completion code tells
// of them. A refused or busy korva, or one that could not start, left the
// earlier run's report; a case queued, running or lost on a scheduler, or
// changed, has no code.
bool ran(const Record& r) { return !r.code.empty(); }

// Makes view the view of c, whose record it holds: every view is made here.
void show_case(CaseView& view, const Case& c) {
  view.c = &c;
  view.params = c.params;
}
void show_case(CaseView& view, const CaseFile& file, const Case& c) {
  show_case(view, c);
  if (c.start != kNoStart) view.from = &file.cases[c.start];
}

}  // namespace

int shown_state(const CaseView& v) { return shown_state(v.record.outcome, v.queue); }

std::size_t attempt_count(const CaseView& v) {
  const Record& r = v.record;
  if (!r.attempts.empty()) return r.attempts.size();
  // A submitted case without its record yet was given to its back end once.
  if (v.queue != QueueState::none) return 1;
  return r.outcome == Outcome::not_run || r.outcome == Outcome::changed ? 0 : 1;
}

CaseView case_view(const Case& c, Record record) {
  CaseView view;
  view.record = std::move(record);
  show_case(view, c);
  return view;
}

CaseView case_view(const CaseFile& file, const Case& c, Record record) {
  CaseView view;
  view.record = std::move(record);
  show_case(view, file, c);
  return view;
}

std::string from_runid(const CaseView& view) {
  if (!view.record.from.empty()) return view.record.from;
  return view.from ? view.from->runid : "";
}

std::size_t case_index(const CaseFile& file, const CaseView& view) { return std::size_t(view.c - file.cases.data()); }

void make_views(const CaseFile& file, std::size_t first, std::span<CaseView> views, const SubmittedCases& submitted) {
  for (std::size_t i = 0; i < views.size(); ++i) show_case(views[i], file, file.cases[first + i]);
  const auto from = std::lower_bound(submitted.cases.begin(), submitted.cases.end(), first,
                                     [](const SubmittedCase& s, std::size_t index) { return s.index < index; });
  for (auto s = from; s != submitted.cases.end() && s->index < first + views.size(); ++s) {
    CaseView& view = views[s->index - first];
    view.record = s->record;
    view.queue = s->queue;
    view.scheduler = s->scheduler;
  }
}

void read_case_values(const CaseFile& file, std::span<CaseView> views) {
  read_in_parallel(views.size(), [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      CaseView& v = views[i];
      v.values = ran(v.record) ? read_values(file.folders[v.c->folder].path, v.c->runid, file.values)
                               : std::vector<std::string>(file.values.size());
    }
  });
}

namespace {

// Every view of the file at once, with the states that states (when given)
// reads merged in, and their values when asked for.
bool read_all_views(const CaseFile& file, const StateReader* states, bool values, std::vector<CaseView>& views,
                    std::string* err) {
  views.assign(file.cases.size(), CaseView{});
  read_records(file, sweep_records(file), 0, views.size(), [&](std::size_t i) -> Record& { return views[i].record; });
  SubmittedCases submitted;
  if (states && !states->read(file, views, submitted, err)) return false;
  make_views(file, 0, views, submitted);
  if (values) read_case_values(file, views);
  return true;
}

bool has_submitted(const CaseFile& file, const ViewSettings& settings) {
  return settings.states && settings.states->has_submitted(file);
}

}  // namespace

bool for_each_case(const CaseFile& file, const ViewSettings& settings, const ViewBlock& take, std::string* err) {
  const std::size_t count = file.cases.size();
  const auto give = [&](std::span<CaseView> block) {
    if (settings.values) read_case_values(file, block);
    take(block);
  };
  if (has_submitted(file, settings)) {
    // The back end's states are of the whole sweep at once.
    std::vector<CaseView> views;
    if (!read_all_views(file, settings.states, false, views, err)) return false;
    for (std::size_t first = 0; first < count; first += kRecordBlock)
      give(std::span<CaseView>(views).subspan(first, std::min(count - first, kRecordBlock)));
    return true;
  }
  // The next block is read on other threads while take has this one. Both
  // are made here, on the caller's thread: a block made by the thread that
  // reads it, a new thread each time, is kept by the allocator of that
  // thread, and a million records took up to 190 MiB more.
  const SweepRecords sweep = sweep_records(file);
  const auto read = [&](std::size_t first, std::vector<CaseView>& block) {
    read_records(file, sweep, first, block.size(), [&](std::size_t i) -> Record& { return block[i].record; });
    make_views(file, first, block, SubmittedCases{});
  };
  std::vector<CaseView> views(std::min(count, kRecordBlock)), next;
  if (count) read(0, views);
  for (std::size_t first = 0; first < count; first += kRecordBlock) {
    std::thread ahead;
    const std::size_t after = first + kRecordBlock;
    if (after < count) {
      next.assign(std::min(count - after, kRecordBlock), CaseView{});
      ahead = std::thread([&] { read(after, next); });
    }
    give(views);
    if (ahead.joinable()) ahead.join();
    views.swap(next);
  }
  // What the reading threads freed stays in their heaps, some 27 MiB after
  // a million records: given back, as a run goes on to hold more.
  views = {};
  next = {};
  platform::release_free_memory();
  return true;
}

bool read_case_views(const CaseFile& file, const ViewSettings& settings, std::vector<CaseView>& views,
                     std::string* err) {
  return read_all_views(file, has_submitted(file, settings) ? settings.states : nullptr, settings.values, views, err);
}

std::vector<CaseView> recorded_views(const CaseFile& file) {
  std::vector<CaseView> views;
  std::string none;  // the records alone: nothing to ask
  read_case_views(file, ViewSettings{}, views, &none);
  return views;
}

}  // namespace sweep
