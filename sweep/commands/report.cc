/*
 * Writes the web page of a sweep and prints where it is. The case file is read first, then
 * write_page makes the page from the views and fills the tally that decides the exit status. It
 * runs no case.
 */
#include <cstdio>

#include "platform/platform.h"
#include "sweep/commands/commands.h"

namespace sweep {

namespace {

constexpr OptionRule kOptions[] = {
    {.name = "/out", .form = ValueForm::text, .field = &Options::out, .value_name = "FILE",
     .help = "the page (default CASEFILE.sweep/report.html)"},
    described(kRefreshOption, "SECONDS", "the page reloads itself in the browser that often"),
};

CommandEnd report_command(const std::vector<std::string>& words) {
  Options options;
  CaseFile file;
  std::string err;
  // The order matters: only a successful parse guarantees that words[0] exists.
  if (!parse_case_command(words, kReportOptions, options, &err) || !read_case_file(options.words[0], file, &err))
    return refused(err);
  // A submitted sweep's cases are shown as status shows them, the back
  // end's states merged in.
  const PageSettings settings = page_settings(options.out, options);
  Tally tally;
  if (!write_page(file, view_settings(file), settings, tally, &err)) return refused(err);
  // Where to point a browser, as written.
  const std::string page = page_path(file, settings);
  // Starts as the path itself, since the result of absolute_path is not checked.
  std::string shown = page;
  platform::absolute_path(page, shown);
  std::printf("%s\n", shown.c_str());
  // A page written without error still ends with kExitNotAllDone when the tally has cases that are
  // not done.
  return finished(exit_status_of(tally));
}

}  // namespace

const OptionTable kReportOptions{kOptions, is_sweep_option, nullptr, 1, false, "report"};

const Command kReportCommand{"report", report_command, "CASEFILE",
                             "writes the sweep as one web page: its outcomes, a timeline, the wall\n"
                             "times, the cases not done, each value against each parameter (of a\n"
                             "parametric study) and a table of all (and that table as CSV beside\n"
                             "it), and prints the page's path",
                             &kReportOptions, "report study.txt /out=page.html"};

}  // namespace sweep
