#include "sweep/summary.h"

#include <algorithm>
#include <array>
#include <ctime>

#include "platform/platform.h"
#include "sweep/file_text.h"
#include "sweep/why.h"

namespace sweep {

namespace {

std::string wall_text(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", seconds);
  return text;
}

}  // namespace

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

std::string clock_text(long long seconds) {
  std::tm local{};
  char text[32];
  if (!platform::local_time(seconds, local) || !std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local)) return "";
  return text;
}

std::string outcome_note(const Record& r) {
  if (r.queue == QueueState::lost) return r.scheduler;
  // korva itself could not be started: the system's message is short.
  return r.outcome == Outcome::not_started && r.exit_status.empty() ? r.why : "";
}

std::string outcome_text(int state, const std::string& note) {
  std::string text = shown_state_name(state);
  if (!note.empty()) text += " (" + note + ")";
  return text;
}

Tally tally_of(const std::vector<Record>& records) {
  Tally tally;
  tally.total = records.size();
  for (const Record& r : records) count(tally, r.outcome, r.queue);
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

void print_table(std::FILE* out, std::size_t count, const std::function<TableRow(std::size_t)>& row) {
  constexpr int kColumns = 7;
  using Cells = std::array<std::string, kColumns>;
  const Cells header{"line", "folder", "runid", "outcome", "code", "attempts", "why"};
  // Made again for the printing rather than kept: a table of every case of
  // a large study would hold all its cells at once.
  const auto cells = [](const TableRow& r) {
    return Cells{std::to_string(r.line), shown_field(r.folder), shown_field(r.runid),
                 outcome_text(r.state, r.note), r.code.empty() ? "-" : r.code,
                 r.attempts == 0 ? "-" : std::to_string(r.attempts), r.why.empty() ? "-" : r.why};
  };
  // Padded by what the terminal shows, so that a folder such as "Käse/ü"
  // keeps the columns after it in line.
  const bool utf8 = platform::output_is_utf8();
  std::size_t width[kColumns] = {};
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

void add_shown(ShownCases& shown, std::size_t index, const Record& record) {
  const auto text = [&](const std::string& t) {
    const auto [at, added] = shown.text_index.emplace(t, std::uint32_t(shown.texts.size()));
    if (added) shown.texts.push_back(t);
    return at->second;
  };
  // The why has a column of its own.
  shown.cases.push_back({std::uint32_t(index), shown_state(record), text(record.code),
                         text(record.queue == QueueState::lost ? record.scheduler : ""),
                         std::uint32_t(attempt_count(record)), text(why_line(record.why))});
}

void print_shown(std::FILE* out, const CaseFile& file, const ShownCases& shown) {
  print_table(out, shown.cases.size(), [&](std::size_t i) {
    const ShownCases::Shown& s = shown.cases[i];
    const Case& c = file.cases[s.index];
    return TableRow{c.line,       file.folders[c.folder].shown, c.runid, s.state, shown.texts[s.code],
                    shown.texts[s.note], s.attempts, shown.texts[s.why]};
  });
}

void print_summary(std::FILE* out, const CaseFile& file, ShownCases& not_done, const Tally& tally,
                   const std::string& halted) {
  std::vector<std::size_t> sharing(not_done.texts.size());
  for (const ShownCases::Shown& s : not_done.cases) ++sharing[s.why];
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
  std::sort(groups.begin(), groups.end(),
            [](const auto& a, const auto& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
  for (const auto& [n, why] : groups) std::fprintf(out, "%zu cases: %s\n", n, why.c_str());
  std::fprintf(out, "%s\n", totals_line(tally).c_str());
  if (!halted.empty()) std::fprintf(out, "%s\n", halted.c_str());
}

void print_tsv(std::FILE* out, const std::vector<const Record*>& records, bool header) {
  if (header)
    std::fputs("line\tfolder\trunid\toutcome\texit\tcode\truntype\tstart\twall\thost\tout\terr\twords\tjob\tslurm\twhy\t"
               "attempts\tparams\n",
               out);
  for (const Record* r : records) {
    std::fprintf(out, "%d\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%zu\t%s\n", r->line, escape_value(r->folder).c_str(),
                 escape_value(r->runid).c_str(), shown_state_name(shown_state(*r)), r->exit_status.c_str(), r->code.c_str(),
                 r->run_type.c_str(), r->start ? seconds_text(r->start).c_str() : "",
                 r->start ? wall_text(r->wall).c_str() : "", escape_value(r->host).c_str(), escape_value(r->out).c_str(),
                 escape_value(r->err).c_str(), escape_value(r->words).c_str(), r->job ? std::to_string(r->job).c_str() : "",
                 escape_value(r->scheduler).c_str(), escape_value(r->why).c_str(), attempt_count(*r),
                 escape_value(r->params).c_str());
  }
}

void write_case_file(CaseFileOut& out, const std::string& base, const std::vector<const Record*>& records,
                     const std::vector<ValueLine>& values) {
  for (const ValueLine& v : values) {
    std::vector<std::string> words{v.name, v.file, v.text};
    if (v.last) words.push_back("/last");
    std::fprintf(out.file, "value %s\n", join_words(words).c_str());
  }
  for (const Record* r : records) {
    // Shown relative to base where it lies below it, else whole.
    const std::string& shown = r->folder;
    write_cd(out, shown == "." ? base
                  : platform::is_absolute_path(shown) ? shown
                                                      : base + platform::kNativeSeparator + shown);
    if (!r->params.empty()) std::fprintf(out.file, "param %s\n", r->params.c_str());
    std::fprintf(out.file, "korva %s\n", r->words.c_str());
  }
}

}  // namespace sweep
