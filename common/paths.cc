// (stub: to be written)
#include "common/paths.h"

int file_exists(const std::string&) { return 0; }
// The result refers to one static buffer, which the next call overwrites.
const std::string& full_path_of(const std::string& path) { static std::string b; b = path; return b; }
std::string::size_type last_path_separator(const std::string&) { return std::string::npos; }
// Uses its own buffer, so a result of full_path_of survives this call.
const std::string& quote_if_spaced(const std::string& text) { static std::string b; b = text; return b; }
int quote_buffer_capacity() { return 0; }
