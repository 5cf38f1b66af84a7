#include <cstdio>

#include "sweep/commands/commands.h"
#include "sweep/slurm/slurm_tools.h"
#include "sweep/slurm/case_states.h"

namespace sweep {

namespace {

CommandEnd cancel_command(const std::vector<std::string>& words) {
  Options options;
  CaseFile file;
  SweepState state;
  std::string err;
  if (!slurm_usable("cancel", &err) || !parse_case_command(words, kCancelOptions, options, &err) ||
      !read_case_file(options.words[0], file, &err) || !read_sweep_state(file, state, &err))
    return refused(err);
  if (state.active.empty()) {
    std::printf("No job of this sweep is queued or running\n");
    return finished(kExitAllDone);
  }
  std::vector<std::string> ids;
  for (const long long id : state.active) ids.push_back(std::to_string(id));
  std::string out;
  if (!run_scheduler_tool("scancel", ids, out, &err)) return refused(err);
  for (const std::string& id : ids) std::printf("Cancelled job %s\n", id.c_str());
  return finished(kExitAllDone);
}

}  // namespace

const OptionTable kCancelOptions{{}, is_sweep_option, nullptr, 1};

const Command kCancelCommand{"cancel", cancel_command, "CASEFILE",
                             "cancels the submitted jobs of the sweep that are queued or running", &kCancelOptions};

}  // namespace sweep
