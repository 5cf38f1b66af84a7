#include "xeq/cleanup_agent.h"

#include <cstdio>
#include <vector>

#include "install/install_search.h"
#include "platform/child.h"
#include "platform/platform.h"
#include "xeq/child_args.h"
#include "xeq/child_report.h"
#include "xeq/run_files.h"

void launch_cleanup_agent(const std::string& runid, const RunOptions& options) {
  int found = 0;
  const std::string agent = find_install_file(install_name("getridof.exe"), &found);
  if (!found) return;

  // The run's name for the agent: relative to the working directory, where
  // the agent runs, except below a network directory.
  const std::string directory = working_directory();
  const std::string run =
      is_network_directory(directory) ? network_name(directory, runid) : runid;
  const std::vector<std::string> argv = {quote_program(agent), quote_always(run),
                                         options[OPT_MM].set ? "SAVEMM" : "/nowait", "OUT"};
  // A run that went through keeps its exit status when the agent cannot be
  // started.
  const platform::ChildEnd end = platform::spawn_wait(agent, argv);
  if (!end.started) {
    platform::report_error("spawnvp", end.error);
    report_not_started(agent, end.error);
  }
}
