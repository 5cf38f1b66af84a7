// The progress of running cases, as run, a task and submit /wait show it:
// on a terminal one line kept up to date, elsewhere one plain line per
// finished case; and the messages told while they run.
#pragma once

#include <cstddef>
#include <string>

#include "sweep/case_view.h"
#include "sweep/run_cases.h"
#include "sweep/run_observer.h"

namespace sweep {

struct ProgressDisplay {
  bool terminal = false;  // the progress line is shown, not a line per case
  std::size_t shown = 0;  // length of the progress line on the screen
};
// For standard output; lines_only (a task's output goes to Slurm's file)
// shows a line per case even on a terminal.
ProgressDisplay progress_display(bool lines_only);

// The progress line: done, failed, running, to go, elapsed and left.
std::string progress_text(const RunProgress& progress, double now);
// One plain line for a finished case.
std::string finished_line(const CaseView& view);

// Shows the progress line (on a terminal only).
void show_progress(ProgressDisplay& display, const RunProgress& progress);
// A case has ended: its line, and the message when its record could not
// be written in sweep_dir.
void show_case_end(ProgressDisplay& display, const CaseView& view, bool written, const std::string& sweep_dir);
// Takes the progress line off the screen.
void clear_progress(ProgressDisplay& display);
// A message on the standard error stream, the progress line taken off the
// screen first.
void show_error(ProgressDisplay& display, const std::string& message);

// The display as an observer of a run (run_observer.h): each case's end as
// show_case_end shows it, the progress line on a terminal, and the lines
// told, each after the progress line is taken off the screen.
RunObserver progress_observer(ProgressDisplay& display, const std::string& sweep_dir);

}  // namespace sweep
