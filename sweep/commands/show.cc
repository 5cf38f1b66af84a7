/*
 * Finds one case by line number or runid and prints it. The views of the whole file are read
 * first, because find_case gives a position in the file and that position picks the view.
 */
#include <cstdio>

#include "sweep/commands/commands.h"
#include "sweep/show_case.h"

namespace sweep {

namespace {

constexpr OptionTable kShowOptions{{}, is_sweep_option, nullptr, 2, false, "show",
                                   "one case at a time, by its line number or runid"};

CommandEnd show_command(const std::vector<std::string>& words) {
  Options options;
  CaseFile file;
  std::vector<CaseView> views;
  std::string err;
  if (!parse_case_command(words, kShowOptions, options, &err)) return refused(err);
  // The case file is words[0] and the case words[1], so fewer than two words means that no case
  // was named.
  if (options.words.size() < 2) return refused("Error: no case given: a line number or a runid");
  if (!read_case_file(options.words[0], file, &err) || !read_views(file, views, &err)) return refused(err);
  std::size_t index = 0;
  if (!find_case(file, options.words[1], index, &err)) return refused(err);
  // The view is moved out, which leaves views unfit for further use; it is the last step for that
  // reason.
  print_case(stdout, file, std::move(views[index]));
  return finished(kExitAllDone);
}

}  // namespace

const Command kShowCommand{"show", show_command, "CASEFILE LINE|RUNID",
                           "prints one case, by its line number or runid: its line, folder and\n"
                           "record with every attempt, korva's output and error, and the end of\n"
                           "the run's status and log files",
                           &kShowOptions, "show study.txt c18"};

}  // namespace sweep
