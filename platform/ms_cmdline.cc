// (stub: to be written)
#include "platform/ms_cmdline.h"

std::string join_command_line(const std::vector<std::string>&) { return ""; }
std::vector<std::string> split_command_line(const std::string&) { return {}; }
