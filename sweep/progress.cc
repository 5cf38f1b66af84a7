/*
 * Turns the state of a run into text: one line rewritten in place or a line per ended case on
 * standard output, errors on standard error. progress_observer ties a run's callbacks to these
 * functions, which share one ProgressDisplay. Its shown is the width of the line now on the
 * screen, set by show_progress and used by clear_progress to blank that line before other text is
 * printed.
 */
#include "sweep/progress.h"

#include <cstdio>

#include "platform/child.h"
#include "platform/platform.h"
#include "sweep/summary.h"

namespace sweep {

namespace {

// A time taken, to the second: "4:05", "1:02:03".
std::string elapsed_text(double seconds) {
  // Rounded to the nearest second, a negative time taken as 0: 3723.4 becomes 3723, shown as
  // 1:02:03.
  const long long s = seconds < 0 ? 0 : (long long)(seconds + 0.5);
  char text[32];
  if (s >= 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
  return text;
}

}  // namespace

ProgressDisplay progress_display(bool lines_only) {
  ProgressDisplay display;
  display.terminal = !lines_only && platform::output_is_terminal();
  return display;
}

std::string progress_text(const RunProgress& p, double now) {
  const std::size_t done = count_of(p.tally, Outcome::done);
  // An unsigned count: finished and running together must stay within the total.
  const std::size_t to_go = p.tally.total - p.finished - p.running;
  const double elapsed = now - p.started;
  std::string text = "done " + std::to_string(done) + "  failed " + std::to_string(p.finished - done) +
                     "  running " + std::to_string(p.running) + "  to go " + std::to_string(to_go) +
                     "  elapsed " + elapsed_text(elapsed) + "  left ";
  // The mean time per finished case times the cases not finished, running ones included: 3 of 10
  // finished in 60 s leave 60 / 3 * 7 = 140 s, shown as 2:20. With none finished there is no mean
  // to go by.
  text += p.finished == 0 ? "?" : elapsed_text(elapsed / double(p.finished) * double(p.tally.total - p.finished));
  return text;
}

std::string finished_line(const CaseView& view) {
  const Record& r = view.record;
  std::string line = outcome_text(shown_state(view), outcome_note(view)) + ": line " + std::to_string(r.line) + ", " +
                     shown_field(r.folder) + ", " + shown_field(r.runid);
  if (!r.code.empty()) line += ", code " + r.code;
  return line;
}

void show_progress(ProgressDisplay& display, const RunProgress& progress) {
  if (!display.terminal) return;
  const std::string text = progress_text(progress, platform::monotonic_seconds());
  std::string line = "\r" + text;
  // Blanks cover the tail of a longer line before: after 70 characters, a text of 66 gets 4.
  if (text.size() < display.shown) line += std::string(display.shown - text.size(), ' ');
  display.shown = text.size();
  std::fputs(line.c_str(), stdout);
  // The line has no newline, so a buffered stdout would hold it back without this.
  std::fflush(stdout);
}

void show_case_end(ProgressDisplay& display, const CaseView& view, bool written, const std::string& sweep_dir) {
  if (!written)
    show_error(display, "Error: cannot write the record of line " + std::to_string(view.record.line) + " in " + sweep_dir);
  if (display.terminal) return;
  std::printf("%s\n", finished_line(view).c_str());
  std::fflush(stdout);
}

void clear_progress(ProgressDisplay& display) {
  // Where no progress line is drawn shown stays 0, so plain output gets no carriage returns.
  if (display.shown == 0) return;
  std::printf("\r%s\r", std::string(display.shown, ' ').c_str());
  display.shown = 0;
}

void show_error(ProgressDisplay& display, const std::string& message) {
  clear_progress(display);
  std::fprintf(stderr, "%s\n", message.c_str());
}

RunObserver progress_observer(ProgressDisplay& display, const std::string& sweep_dir) {
  RunObserver observer;
  // The callbacks hold display by reference, so it must outlive the observer; sweep_dir is copied.
  observer.ended = [&display, sweep_dir](std::size_t, const CaseView& view, bool written) {
    show_case_end(display, view, written, sweep_dir);
  };
  // Decided here once: terminal must be set before the observer is made.
  if (display.terminal)
    observer.tick = [&display](const RunProgress& progress, const CurrentViews&) {
      show_progress(display, progress);
    };
  observer.told = [&display](const std::string& line) {
    clear_progress(display);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  };
  return observer;
}

}  // namespace sweep
