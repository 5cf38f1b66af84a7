// The whole of a korva request, from the command line to the log's end.
#pragma once

// Returns the exit status: kExitDone, kExitRefused, kExitBusy or
// kExitNotStarted (fatal conditions end the process on their own).
int run_driver(int argc, const char* const* argv);
