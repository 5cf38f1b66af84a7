// (stub: to be written)
#include "xeq/cleanup_agent.h"

void launch_cleanup_agent(const std::string&, const RunOptions&) {}
