/*
 * Formats the progress of a run and the records of its cases as plain text. Short lines come back
 * as strings for the caller to print, while the tables, tab-separated lines and case file go
 * straight to a stream passed in. For the table, table_row first cuts a record down to the fields
 * shown, and print_table then goes through the rows twice, to measure and to print. Free text that
 * could hold a tab or line end is escaped in both kinds of table, so that one record stays one
 * line. No state is kept between calls.
 */
#include "sweep/report.h"

#include <algorithm>
#include <array>

#include "xeq/child_args.h"

namespace {

// Rounds to the nearest second before splitting, so 59.6 gives "1:00" and not "0:60"; 3725 gives
// "1:02:05". A negative time, as from a clock difference, shows as "0:00".
std::string clock_text(double seconds) {
  const long long s = seconds < 0 ? 0 : (long long)(seconds + 0.5);
  char text[32];
  if (s >= 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
  return text;
}

std::string wall_text(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", seconds);
  return text;
}

// Tabs and line ends in a field would break a line of the table or of the
// tab-separated output; such a field is shown escaped as in the records.
std::string shown_field(const std::string& text) {
  return text.find_first_of("\t\n\r") == std::string::npos ? text : escape_value(text);
}

}  // namespace

std::string progress_text(const RunProgress& p, double now) {
  const std::size_t done = p.counts[int(Outcome::done)];
  // Unsigned, so finished and running together must not exceed total.
  const std::size_t to_go = p.total - p.finished - p.running;
  const double elapsed = now - p.started;
  std::string text = "done " + std::to_string(done) + "  failed " + std::to_string(p.finished - done) +
                     "  running " + std::to_string(p.running) + "  to go " + std::to_string(to_go) +
                     "  elapsed " + clock_text(elapsed) + "  left ";
  // The mean elapsed time per finished case, times the cases not finished, running ones included:
  // 10 of 40 finished after 60 s leaves 60 / 10 * 30 = 180 s, "3:00". Before the first case ends
  // there is no mean, and "?" also avoids dividing by zero.
  text += p.finished == 0 ? "?" : clock_text(elapsed / double(p.finished) * double(p.total - p.finished));
  return text;
}

std::string outcome_text(Outcome outcome, const std::string& scheduler) {
  std::string text = outcome_name(outcome);
  if (outcome == Outcome::lost && !scheduler.empty()) text += " (" + scheduler + ")";
  return text;
}

std::string finished_line(const Record& r) {
  std::string line = outcome_text(r.outcome, r.scheduler) + ": line " + std::to_string(r.line) + ", " +
                     shown_field(r.folder) + ", " + shown_field(r.runid);
  if (!r.code.empty()) line += ", code " + r.code;
  return line;
}

std::string totals_line(std::size_t total, const std::size_t counts[kOutcomeCount]) {
  std::string line = std::to_string(total) + (total == 1 ? " case" : " cases");
  bool first = true;
  // Counting from 1 and taking the remainder visits outcome 0 last. Outcomes without cases are
  // left out, so a total with no counts ends after "cases", without a colon.
  for (int i = 1; i <= kOutcomeCount; ++i) {
    const int o = i % kOutcomeCount;  // "not run" last
    if (counts[o] == 0) continue;
    line += (first ? ": " : ", ") + std::to_string(counts[o]) + " " + outcome_name(Outcome(o));
    first = false;
  }
  return line;
}

TableRow table_row(const Record& r) {
  return TableRow{r.line, r.folder, r.runid, r.outcome, r.code, r.scheduler, r.params};
}

void print_table(std::FILE* out, const std::vector<TableRow>& rows) {
  constexpr int kMostColumns = 6;
  using Cells = std::array<std::string, kMostColumns>;
  const Cells header{"line", "folder", "runid", "outcome", "code", "parameters"};
  // The parameters only for a table that has any.
  const int columns =
      std::any_of(rows.begin(), rows.end(), [](const TableRow& r) { return !r.params.empty(); }) ? 6 : 5;
  // Made again for the printing rather than kept: a table of every case of
  // a large study would hold all its cells at once.
  const auto cells = [](const TableRow& r) {
    return Cells{std::to_string(r.line), shown_field(r.folder), shown_field(r.runid),
                 outcome_text(r.outcome, r.scheduler), r.code.empty() ? "-" : r.code, shown_field(r.params)};
  };
  std::size_t width[kMostColumns] = {};
  // Both passes must measure and print the same cells: a cell longer than its width would make the
  // unsigned padding below wrap round.
  const auto measure = [&](const Cells& row) {
    for (int i = 0; i < columns; ++i) width[i] = std::max(width[i], row[std::size_t(i)].size());
  };
  const auto print_row = [&](const Cells& row) {
    std::string line;
    for (int i = 0; i < columns; ++i) {
      const std::string& cell = row[std::size_t(i)];
      // Numbers to the right, words to the left; no blanks after the last.
      if (i == 0) line += std::string(width[0] - cell.size(), ' ') + cell;
      else if (i == columns - 1) line += "  " + cell;
      else line += "  " + cell + std::string(width[i] - cell.size(), ' ');
    }
    std::fprintf(out, "%s\n", line.c_str());
  };
  measure(header);
  for (const TableRow& r : rows) measure(cells(r));
  print_row(header);
  for (const TableRow& r : rows) print_row(cells(r));
}

void print_tsv(std::FILE* out, const std::vector<const Record*>& records) {
  // The order of the headings must match that of the arguments below. A start of 0 leaves both
  // start and wall empty, and a job of 0 leaves job empty, so that "no value" is not read as a
  // number.
  std::fputs("line\tfolder\trunid\toutcome\texit\tcode\truntype\tstart\twall\thost\tout\terr\twords\tjob\tslurm\t"
             "params\n",
             out);
  for (const Record* r : records) {
    std::fprintf(out, "%d\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", r->line, escape_value(r->folder).c_str(),
                 escape_value(r->runid).c_str(), outcome_name(r->outcome), r->exit_status.c_str(), r->code.c_str(),
                 r->run_type.c_str(), r->start ? std::to_string(r->start).c_str() : "",
                 r->start ? wall_text(r->wall).c_str() : "", escape_value(r->host).c_str(), escape_value(r->out).c_str(),
                 escape_value(r->err).c_str(), escape_value(r->words).c_str(), r->job ? std::to_string(r->job).c_str() : "",
                 escape_value(r->scheduler).c_str(), escape_value(r->params).c_str());
  }
}

// The records' order is kept, and a cd line is written only where the folder changes. Each step is
// taken from the folder before it, starting at ".", so the lines work only when read in sequence.
// Words and params go out as the record holds them, without further quoting.
void print_case_file(std::FILE* out, const std::vector<const Record*>& records, const std::vector<ValueLine>& values) {
  for (const ValueLine& v : values) {
    std::vector<std::string> words{v.name, v.file, v.text};
    if (v.last) words.push_back("/last");
    std::fprintf(out, "value %s\n", join_words(words).c_str());
  }
  std::string folder = ".";
  for (const Record* r : records) {
    if (r->folder != folder) {
      std::fprintf(out, "cd %s\n", quote_argument(folder_step(folder, r->folder)).c_str());
      folder = r->folder;
    }
    if (!r->params.empty()) std::fprintf(out, "param %s\n", r->params.c_str());
    std::fprintf(out, "korva %s\n", r->words.c_str());
  }
}
