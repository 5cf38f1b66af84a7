/*
 * Cancels a sweep's submitted jobs: the words give the case file, the case file goes to the
 * cluster back end, and the back end's account of what it did is printed once it succeeds.
 */
#include <cstdio>

#include "sweep/commands/commands.h"
#include "sweep/cluster/cluster_backend.h"

namespace sweep {

namespace {

constexpr OptionTable kCancelOptions{{}, is_sweep_option, nullptr, 1, false, "cancel"};

CommandEnd cancel_command(const std::vector<std::string>& words) {
  // Each job by the scheduler kept in its job file.
  Backend& cluster = cluster_backend(*schedulers()[0]);
  Options options;
  CaseFile file;
  std::string err, said;
  // The order matters: options.words is filled by the parser before its first word is read, and
  // the first step that fails leaves its message in err.
  if (!cluster.usable("cancel", &err) || !parse_case_command(words, kCancelOptions, options, &err) ||
      !read_case_file(options.words[0], file, &err) || !cluster.cancel(file, said, &err))
    return refused(err);
  std::fputs(said.c_str(), stdout);
  return finished(kExitAllDone);
}

}  // namespace

const Command kCancelCommand{"cancel", cancel_command, "CASEFILE",
                             "cancels the submitted jobs of the sweep that are queued or running", &kCancelOptions,
                             "cancel study.txt"};

}  // namespace sweep
