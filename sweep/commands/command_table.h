// ksweep: runs the korva requests of a case file N at a time, keeps a
// record of every case, shows their outcomes and resumes. Its commands are
// a table of their words (commands.h), each in a file of its own; the main
// looks the command up, prints the usage from the table, and alone prints a
// command's message and picks the exit status. Its help is made from the
// same tables: a new command or option is in it once it has its row.
#pragma once

#include <cstdio>
#include <string>

namespace sweep {

struct Command;

// The list of commands: each one's name and what it does, what a case file
// holds and the exit status.
void print_commands(std::FILE* out);

// A command's help: its synopsis, what it does, its options and an example.
void print_command_help(std::FILE* out, const Command& command);

// "ksweep run CASEFILE [/jobs=N] ...", made of the command's words and its
// option table, wrapped with its later lines under the first word after
// the name.
std::string command_synopsis(const Command& command);

// "Error: usage: ksweep grid TEMPLATE ...", the synopsis on one line: the
// refusal of a command given none of the words it needs.
std::string usage_error(const Command& command);

// The whole of a ksweep command; returns its exit status (an interrupted
// run ends the process as an interrupted korva does).
int sweep_main(int argc, const char* const* argv);

}  // namespace sweep
