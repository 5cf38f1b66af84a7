// Exit statuses of korva and the one way a fatal condition ends the process.
// An interrupted run ends by the interrupt instead (platform::end_by_interrupt).
#pragma once

// The run went through its steps (its outcome is in <runid>.sta), or help.
constexpr int kExitDone = 0;
// The request was refused after its message.
constexpr int kExitRefused = 1;
// The runid is in use by another run (the run lock).
constexpr int kExitBusy = 2;
// The engine, or the debugger, could not be started.
constexpr int kExitNotStarted = 3;
// A fatal condition: -1 (255 as a posix shell sees it).
constexpr int kExitFatal = -1;

// How a step of a run ended: with the run going on to its next steps, or
// stopped here; and korva's exit status so far. A fatal condition stops
// the run with kExitFatal, and korva ends with it at once.
struct StepEnd {
  bool stopped = false;
  int status = kExitDone;
};

// The step a fatal exit takes first, while something must not outlive the
// process (the run lock); cleanup(context) is called once. A null cleanup
// clears it.
void set_fatal_cleanup(void (*cleanup)(void* context), void* context);

// Ends the process at once with kExitFatal, where the fatal condition is
// found: the cleanup set runs, then open streams are flushed and closed.
[[noreturn]] void fatal_exit();
