// The view of a case that every output shows (status, table, report, show,
// the closing table of run and submit): the case as the case file has it
// now, its record as stored and judged against that (current_record.h), the
// state that a back end gives a case submitted to it, its parameters text,
// and its values when asked for. Views are made in one place, here, and
// streamed in the order of the file a block at a time.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "sweep/case_file.h"
#include "sweep/record.h"

namespace sweep {

struct CaseView {
  const Case* c = nullptr;  // in the case file
  const Case* from = nullptr;  // its start case there, or none
  Record record;            // as stored and judged, or as the back end tells of the case
  // A submitted case without its record yet: where it stands (shown, never
  // written).
  QueueState queue = QueueState::none;
  std::string scheduler;    // the back end's word for the state of the case's task (shown, never written)
  std::string params;       // the case's parameters, "T=300 P=1"
  std::vector<std::string> values;  // of the file's value lines, in their order, when asked for
};

// What the case is shown as (outcome.h): its queue state, else its outcome.
int shown_state(const CaseView& view);

// The runs of the case the view tells of: its record's attempts, or 1 for
// a record without them (0 for none).
std::size_t attempt_count(const CaseView& view);

// The view of case c whose record is record (of a case that just ended).
CaseView case_view(const Case& c, Record record);
// The same, with its start case.
CaseView case_view(const CaseFile& file, const Case& c, Record record);
// The runid of the view's start case, or empty.
std::string from_runid(const CaseView& view);
// The index of the view's case in file.cases.
std::size_t case_index(const CaseFile& file, const CaseView& view);

// What a back end says of a case submitted to it that has no record of
// that submission among the records read: its state as the record's
// outcome (pending, running, lost, not run) with its job and why, or the
// record that its task wrote since.
struct SubmittedCase {
  std::size_t index = 0;  // in file.cases
  Record record;
  QueueState queue = QueueState::none;
  std::string scheduler;
};
struct SubmittedCases {
  std::vector<SubmittedCase> cases;  // in the order of the file
};

// How the states of a sweep's submitted cases are read: by the back end
// they went to.
struct StateReader {
  // True when cases of the file were submitted to it; asked before any
  // record is read, so that a sweep never submitted is read a block at a
  // time however large.
  bool (*has_submitted)(const CaseFile& file) = nullptr;
  // The states of those cases, given the view of every case of the file,
  // in its order, as its record was read. False with the message when it
  // cannot be asked.
  bool (*read)(const CaseFile& file, std::span<const CaseView> views, SubmittedCases& submitted,
               std::string* err) = nullptr;
};

struct ViewSettings {
  const StateReader* states = nullptr;  // none: the records alone
  bool values = false;                  // read each case's values
};

// Makes views[i] the view of file.cases[first + i], whose record it holds
// as read, with the states of submitted that fall among them merged in: the
// view's record is then the back end's, and its scheduler's word is given.
void make_views(const CaseFile& file, std::size_t first, std::span<CaseView> views, const SubmittedCases& submitted);

// Reads the values of the views' cases from their runs' files (on several
// threads): those of a case whose run left results of its own, else empty.
void read_case_values(const CaseFile& file, std::span<CaseView> views);

// The view of every case of the file, in its order, given to take a block
// at a time (kRecordBlock of them, fewer at the end; take may move them
// away): its record read a block at a time (the next one on other threads
// while take runs) or, when the sweep has submitted cases, every record
// at once and the back end's states merged in. False with the message
// when the states cannot be read; take is then never called.
using ViewBlock = std::function<void(std::span<CaseView> views)>;
bool for_each_case(const CaseFile& file, const ViewSettings& settings, const ViewBlock& take, std::string* err);

// The same, every view at once.
bool read_case_views(const CaseFile& file, const ViewSettings& settings, std::vector<CaseView>& views,
                     std::string* err);
// Every view from the records alone: no back end is asked, so nothing can
// fail (a record that cannot be read is a case not run).
std::vector<CaseView> recorded_views(const CaseFile& file);

}  // namespace sweep
