#include "sweep/why.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "sweep/file_text.h"
#include "xeq/run_status.h"

namespace sweep {

namespace {

// A few lines at most; the whole output stays in the case's files.
constexpr std::size_t kKorvaLines = 3;
// Counted in bytes and without the "..." added after a cut, so a shortened line is 243 long.
constexpr std::size_t kLineLength = 240;

// With position 0, rfind compares only at the start of the line, so a prefix further along does
// not count. Case matters.
bool korva_prefix(const std::string& line) {
  return line.rfind("Error: ", 0) == 0 || line.rfind("korva: ", 0) == 0 || line.rfind("Fatal: ", 0) == 0;
}

// korva's own lines of its standard error, which the engine shares: its
// refusals begin "Error: ", its fatal messages mostly "Fatal: ", its other
// messages "korva: "; with any_line, where no engine ran, any line.
std::vector<std::string> korva_lines(const std::string& text, bool any_line) {
  std::vector<std::string> lines;
  for (std::string line : split_lines(text)) {
    // The limit counts kept lines only; skipped and repeated ones use up no room.
    if (lines.size() == kKorvaLines) break;
    if (line.empty() || (!any_line && !korva_prefix(line))) continue;
    // Cutting comes before the comparison below, so two long lines that differ only after byte 240
    // count as one.
    if (line.size() > kLineLength) line = line.substr(0, kLineLength) + "...";
    bool seen = false;
    for (const std::string& l : lines) seen = seen || l == line;
    if (!seen) lines.push_back(line);
  }
  return lines;
}

// A number as recorded, held to the range of korva's codes.
int as_int(const std::string& text) {
  return int(std::clamp<long long>(std::atoll(text.c_str()), INT_MIN, INT_MAX));
}

// Puts a newline between lines and none at the end. An empty first line would get no separator
// after it, but the callers here never put one in.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  return text;
}

}  // namespace

std::string code_meaning(const std::string& code_text, const std::string& run_type_text) {
  if (code_text.empty()) return "";
  const bool no_type = run_type_text.empty();
  const int code = as_int(code_text), type = no_type ? CompletionCodes{}.run_type : as_int(run_type_text);
  const char letter = final_status_letter(type, code);
  const std::string of = "completion code " + code_text;
  const std::string given = no_type ? " (no run type given)" : " (run type " + run_type_text + ")";
  if (letter == 0) return "empty status: " + of + " is none that the status rule knows" + given;
  const std::string status = std::string("status ") + letter + ": ";
  if (letter == 'F') return status + of + " counts as finished" + given;
  if (type == 1) return status + of + " is above 12" + given;
  if (code == CompletionCodes{}.code && no_type)
    return status + of + given + " is korva's seed: the engine left no code of its own";
  return status + of + " is an error code" + given;
}

std::string why_of(const WhyFacts& f) {
  std::vector<std::string> lines = korva_lines(f.err_text, false);
  const auto with = [&](const std::string& last) {
    if (!last.empty()) lines.push_back(last);
    return joined(lines);
  };
  // korva's own lines, which stand alone when no engine ran, or what its
  // exit status says when it wrote none.
  const auto korva_or = [&](const std::string& otherwise) {
    if (lines.empty()) lines = korva_lines(f.err_text, true);
    return lines.empty() ? otherwise : joined(lines);
  };
  const std::string ended = "korva ended with " + f.korva_end;
  // A case that the sweep asked to stop, and ended outright when it had not
  // after the grace.
  const auto asked = [&](const std::string& text) {
    if (f.ended_after < 0) return text;
    char later[64];
    std::snprintf(later, sizeof later, "; ended %.0f s later", f.ended_after);
    return text + later;
  };
  switch (f.outcome) {
    case Outcome::failed:
    case Outcome::no_status: return with(code_meaning(f.code, f.run_type));
    case Outcome::no_result: return with("status B stayed: no completion code file after the run");
    case Outcome::refused: return korva_or("korva refused the request (exit status 1)");
    case Outcome::busy: return korva_or("the runid was in use (exit status 2)");
    case Outcome::not_started: return korva_or("korva could not start the engine (exit status 3)");
    case Outcome::fatal: return korva_or(f.korva_end.empty() ? "korva ended with a fatal condition" : ended);
    case Outcome::interrupted:
      return with(f.from_outside ? ended + ", an interrupt that ksweep did not send" : asked("interrupted by the sweep"));
    case Outcome::timed_out: {
      char text[64];
      std::snprintf(text, sizeof text, "timed out after %.0f s", f.timeout);
      return asked(text);
    }
    default: return "";
  }
}

std::string head_and_tail(const std::string& path, std::size_t head, std::size_t tail) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return "";
  std::string text(head + tail, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), f));
  // A longer file: its head, and its tail from where a line begins.
  if (text.size() == head + tail && std::fgetc(f) != EOF && std::fseek(f, -long(tail), SEEK_END) == 0) {
    // The file is longer than head + tail at this point, so the two pieces cannot overlap.
    std::string end(tail, '\0');
    end.resize(std::fread(end.data(), 1, end.size(), f));
    // The tail most likely starts inside a line, so everything up to its first newline goes.
    // Without a newline the whole piece is kept.
    const std::size_t line = end.find('\n');
    text.resize(head);
    // Keeps the cut end of the head from running into the first line of the tail.
    if (head > 0) text += "\n";
    text += line == std::string::npos ? end : end.substr(line + 1);
  }
  std::fclose(f);
  return text;
}

// Tabs become blanks and carriage returns vanish, so the result fits one table cell: "a\r\nb\tc"
// gives "a; b c".
std::string why_line(const std::string& why) {
  std::string line;
  for (const char c : why) {
    if (c == '\n') line += "; ";
    else if (c != '\r') line += c == '\t' ? ' ' : c;
  }
  return line;
}

std::string start_not_done(const std::string& start_runid, Outcome outcome) {
  return "its start case " + start_runid + " is not done (" + outcome_name(outcome) + ")";
}

}  // namespace sweep
