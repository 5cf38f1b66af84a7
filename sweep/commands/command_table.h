// ksweep: runs the korva requests of a case file N at a time, keeps a
// record of every case, shows their outcomes and resumes. Its commands are
// a table of their words (commands.h), each in a file of its own; the main
// looks the command up, prints the usage from the table, and alone prints a
// command's message and picks the exit status.
#pragma once

#include <cstdio>

namespace sweep {

// The usage: every command's synopsis, what it does and its options.
void print_usage(std::FILE* out);

// The whole of a ksweep command; returns its exit status (an interrupted
// run ends the process as an interrupted korva does).
int sweep_main(int argc, const char* const* argv);

}  // namespace sweep
