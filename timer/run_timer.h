// The timer command: START leaves a time mark in the time file, STOP prints
// the time elapsed since the last mark.
#pragma once

// argv[0] is the command name, argv[1] START or STOP, then options and a
// message. 1 when the action was carried out, 0 after the usage text or an
// error.
int run_timer(int argc, const char* const* argv);
