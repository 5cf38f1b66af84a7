// The whole of a korva request, from the command line to the log's end.
#pragma once

// Returns the exit status: kExitDone, kExitRefused, kExitBusy,
// kExitNotStarted, or kExitFatal after a fatal condition's message, with
// the run lock released; a fatal condition of the installation search ends
// the process on its own.
int run_driver(int argc, const char* const* argv);
