// Exit statuses of korva.
#pragma once

// The run went through its steps (its outcome is in <runid>.sta), or help.
constexpr int kExitDone = 0;
// The request was refused after its message.
constexpr int kExitRefused = 1;
// A fatal condition: -1 (255 as a posix shell sees it).
constexpr int kExitFatal = -1;

// Ends the process at once with kExitFatal; open streams are flushed and
// closed and the atexit handlers (the run lock's release) run.
[[noreturn]] void fatal_exit();
