// Exit statuses of korva. An interrupted run ends by the interrupt instead
// (platform::end_by_interrupt).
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

// Ends the process at once with kExitFatal; open streams are flushed and
// closed and the atexit handlers (the run lock's release) run.
[[noreturn]] void fatal_exit();
