// (stub: to be written)
#include "xeq/validation.h"

void derive_runid(RunNames& names) { if (names.runid.empty()) names.runid = names.input_stem; }
int validate_request(CommandLine&) { return 0; }
void write_command_file(const CommandLine&) {}
