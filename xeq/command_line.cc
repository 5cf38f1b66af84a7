// (stub: to be written)
#include "xeq/command_line.h"

bool is_help_request(int argc, const char* const*) { return argc <= 1; }
void split_input(const std::string& input, RunNames& names) { names.input_stem = input; names.input_ext = ".inp"; }
bool parse_command_line(int, const char* const*, CommandLine&) { return true; }
