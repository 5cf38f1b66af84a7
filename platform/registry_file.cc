// (stub: to be written)
#include "platform/registry_file.h"

bool registry_file_lookup(const std::string&, const std::string&, const std::string&, std::string&) { return false; }
