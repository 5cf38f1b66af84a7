// The launch of the installation's cleanup agent after a run.
#pragma once

#include <string>

#include "xeq/run_options.h"

void launch_cleanup_agent(const std::string& runid, const RunOptions& options);
