#include "sweep/summary.h"

#include <algorithm>
#include <array>
#include <ctime>

#include "platform/platform.h"
#include "sweep/file_text.h"
#include "sweep/paths.h"
#include "sweep/start_cases.h"
#include "sweep/why.h"

namespace sweep {

namespace {

// The columns of the table of cases, in their order: "-" for what a case
// has none of.
struct TerminalColumn {
  const char* name;
  std::string (*cell)(const TableRow& row);
  bool chains_only = false;  // shown for a file of chains alone
};
constexpr TerminalColumn kTerminalColumns[] = {
    {"line", [](const TableRow& r) { return std::to_string(r.line); }},
    {"folder", [](const TableRow& r) { return shown_field(r.folder); }},
    {"runid", [](const TableRow& r) { return shown_field(r.runid); }},
    {"from", [](const TableRow& r) { return r.from.empty() ? "-" : shown_field(r.from); }, true},
    {"outcome", [](const TableRow& r) { return outcome_text(r.state, r.note); }},
    {"code", [](const TableRow& r) { return r.code.empty() ? "-" : r.code; }},
    {"attempts", [](const TableRow& r) { return r.attempts == 0 ? "-" : std::to_string(r.attempts); }},
    {"why", [](const TableRow& r) { return r.why.empty() ? "-" : r.why; }},
};

// The columns of status /tsv, in their order: every field of a record, the
// scheduler's word (under the name scripts read it by) and the parameters.
struct TsvColumn {
  const char* name;
  std::string (*field)(const CaseView& view);
};
constexpr TsvColumn kTsvColumns[] = {
    {"line", [](const CaseView& v) { return std::to_string(v.record.line); }},
    {"folder", [](const CaseView& v) { return v.record.folder; }},
    {"runid", [](const CaseView& v) { return v.record.runid; }},
    {"outcome", [](const CaseView& v) { return std::string(shown_state_name(shown_state(v))); }},
    {"exit", [](const CaseView& v) { return v.record.exit_status; }},
    {"code", [](const CaseView& v) { return v.record.code; }},
    {"runtype", [](const CaseView& v) { return v.record.run_type; }},
    {"start", [](const CaseView& v) { return v.record.start ? seconds_text(v.record.start) : ""; }},
    {"wall",
     [](const CaseView& v) {
       char text[32];
       std::snprintf(text, sizeof text, "%.1f", v.record.wall);
       return v.record.start ? std::string(text) : "";
     }},
    {"host", [](const CaseView& v) { return v.record.host; }},
    {"out", [](const CaseView& v) { return v.record.out; }},
    {"err", [](const CaseView& v) { return v.record.err; }},
    {"words", [](const CaseView& v) { return v.record.words; }},
    {"job", [](const CaseView& v) { return v.record.job ? std::to_string(v.record.job) : ""; }},
    {"scheduler", [](const CaseView& v) { return v.scheduler; }},
    {"why", [](const CaseView& v) { return v.record.why; }},
    {"attempts", [](const CaseView& v) { return std::to_string(attempt_count(v)); }},
    {"params", [](const CaseView& v) { return v.params; }},
    {"from", from_runid},
    {"added", [](const CaseView& v) { return std::string(v.c->added ? "yes" : ""); }},
};

}  // namespace

// Only a text that would break the table's rows or columns is escaped; others are shown exactly as
// they are.
std::string shown_field(const std::string& text) {
  return text.find_first_of("\t\n\r") == std::string::npos ? text : escape_value(text);
}

std::size_t shown_width(const std::string& text, bool utf8) {
  if (!utf8) return text.size();
  std::size_t width = 0, more = 0;  // the bytes the character may go on with
  for (const unsigned char c : text) {
    if (more > 0 && (c & 0xC0) == 0x80) {
      --more;
      continue;
    }
    ++width;
    more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
  }
  return width;
}

std::string local_time_text(long long seconds) {
  std::tm local{};
  char text[32];
  if (!platform::local_time(seconds, local) || !std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local)) return "";
  return text;
}

std::string outcome_note(const CaseView& view) {
  const Record& r = view.record;
  if (view.queue == QueueState::lost) return view.scheduler;
  // korva itself could not be started: the system's message is short.
  return r.outcome == Outcome::not_started && r.exit_status.empty() ? r.why : "";
}

std::string lost_note(const CaseView& view) { return view.queue == QueueState::lost ? view.scheduler : ""; }

std::string outcome_text(int state, const std::string& note) {
  std::string text = shown_state_name(state);
  if (!note.empty()) text += " (" + note + ")";
  return text;
}

Tally tally_of(const std::vector<CaseView>& views) {
  Tally tally;
  tally.total = views.size();
  for (const CaseView& v : views) count(tally, v.record.outcome, v.queue);
  return tally;
}

std::string totals_line(const Tally& tally) {
  const std::size_t total = tally.total;
  const std::size_t* counts = tally.counts;
  std::string line = std::to_string(total) + (total == 1 ? " case" : " cases");
  bool first = true;
  for (int i = 1; i <= kShownStates; ++i) {
    const int s = i % kShownStates;  // "not run" last
    if (counts[s] == 0) continue;
    line += (first ? ": " : ", ") + std::to_string(counts[s]) + " " + shown_state_name(s);
    first = false;
  }
  return line;
}

void print_table(std::FILE* out, std::size_t count, const std::function<TableRow(std::size_t)>& row, bool chains) {
  std::vector<const TerminalColumn*> columns;
  for (const TerminalColumn& column : kTerminalColumns)
    if (chains || !column.chains_only) columns.push_back(&column);
  const int kColumns = int(columns.size());
  using Cells = std::vector<std::string>;
  Cells header;
  for (const TerminalColumn* column : columns) header.push_back(column->name);
  // Made again for the printing rather than kept: a table of every case of
  // a large study would hold all its cells at once.
  const auto cells = [&](const TableRow& r) {
    Cells row;
    for (const TerminalColumn* column : columns) row.push_back(column->cell(r));
    return row;
  };
  // Padded by what the terminal shows, so that a folder such as "Käse/ü"
  // keeps the columns after it in line.
  const bool utf8 = platform::output_is_utf8();
  std::vector<std::size_t> width(columns.size());
  const auto measure = [&](const Cells& row) {
    for (int i = 0; i < kColumns; ++i) width[i] = std::max(width[i], shown_width(row[std::size_t(i)], utf8));
  };
  std::string line;  // one buffer for every line
  const auto print_row = [&](const Cells& row) {
    line.clear();
    for (int i = 0; i < kColumns; ++i) {
      const std::string& cell = row[std::size_t(i)];
      // Numbers to the right, words to the left; no blanks after the last.
      const std::size_t pad = width[i] - shown_width(cell, utf8);
      if (i == 0) line.append(pad, ' ').append(cell);
      else if (i == kColumns - 1) line.append("  ").append(cell);
      else line.append("  ").append(cell).append(pad, ' ');
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), out);
  };
  measure(header);
  for (std::size_t i = 0; i < count; ++i) measure(cells(row(i)));
  print_row(header);
  for (std::size_t i = 0; i < count; ++i) print_row(cells(row(i)));
}

void add_shown(ShownCases& shown, const CaseFile& file, const CaseView& view) {
  const auto text = [&](const std::string& t) {
    const auto [at, added] = shown.text_index.emplace(t, std::uint32_t(shown.texts.size()));
    if (added) shown.texts.push_back(t);
    return at->second;
  };
  const Record& r = view.record;
  // Room for every case of the file: its memory is taken only as cases are
  // added, and a table of a million is never copied as it grows.
  if (shown.cases.empty()) shown.cases.reserve(file.cases.size());
  shown.cases.push_back({std::uint32_t(case_index(file, view)), shown_state(view), text(r.code), text(lost_note(view)),
                         std::uint32_t(attempt_count(view)), text(why_line(r.why)), text(from_runid(view))});
}

void print_shown(std::FILE* out, const CaseFile& file, const ShownCases& shown) {
  print_table(out, shown.cases.size(), [&](std::size_t i) {
    const ShownCases::Shown& s = shown.cases[i];
    const Case& c = file.cases[s.index];
    return TableRow{c.line,       file.folders[c.folder].shown, c.added ? c.runid + " (added)" : c.runid, s.state, shown.texts[s.code],
                    shown.texts[s.note], s.attempts, shown.texts[s.why], shown.texts[s.from]};
  }, has_chains(file));
}

// Takes the grouped cases out of not_done and sorts the rest, so the caller's list is changed
// afterwards. The totals come from tally and still count the cases removed here.
void print_summary(std::FILE* out, const CaseFile& file, ShownCases& not_done, const Tally& tally,
                   const std::string& halted) {
  // Counted before anything is erased, because both the filter and the group lines below need the
  // full numbers.
  std::vector<std::size_t> sharing(not_done.texts.size());
  for (const ShownCases::Shown& s : not_done.cases) ++sharing[s.why];
  // Index 0 is never grouped. The limit itself still gets rows: if kGroupedWhy were 3, a reason
  // shared by 3 cases would stay in the table and one shared by 4 would become a single line.
  const auto grouped = [&](const ShownCases::Shown& s) { return s.why != 0 && sharing[s.why] > kGroupedWhy; };
  not_done.cases.erase(std::remove_if(not_done.cases.begin(), not_done.cases.end(), grouped), not_done.cases.end());
  if (!not_done.cases.empty()) {
    // The file's order is the order of its lines.
    std::sort(not_done.cases.begin(), not_done.cases.end(),
              [](const ShownCases::Shown& a, const ShownCases::Shown& b) { return a.index < b.index; });
    print_shown(out, file, not_done);
  }
  // The reasons many share, the most shared first.
  std::vector<std::pair<std::size_t, std::string>> groups;
  for (std::size_t why = 1; why < sharing.size(); ++why)
    if (sharing[why] > kGroupedWhy) groups.push_back({sharing[why], not_done.texts[why]});
  // Reasons with equal counts are ordered by their text, which keeps the output the same from run
  // to run.
  std::sort(groups.begin(), groups.end(),
            [](const auto& a, const auto& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
  for (const auto& [n, why] : groups) std::fprintf(out, "%zu cases: %s\n", n, why.c_str());
  std::fprintf(out, "%s\n", totals_line(tally).c_str());
  if (!halted.empty()) std::fprintf(out, "%s\n", halted.c_str());
}

void print_tsv(std::FILE* out, const std::vector<const CaseView*>& views, bool header) {
  std::string line;  // one buffer for every line
  const auto print_line = [&](const auto& field) {
    line.clear();
    for (const TsvColumn& column : kTsvColumns) {
      if (&column != kTsvColumns) line += '\t';
      line += escape_value(field(column));
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), out);
  };
  if (header) print_line([](const TsvColumn& column) { return std::string(column.name); });
  for (const CaseView* v : views) print_line([&](const TsvColumn& column) { return column.field(*v); });
}

}  // namespace sweep
