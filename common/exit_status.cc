/*
 * Keeps one cleanup slot for the process; a fatal exit empties it, runs what it held, then exits.
 */
#include "common/exit_status.h"

#include <cstdlib>

namespace {

struct FatalCleanup {
  void (*cleanup)(void* context) = nullptr;
  void* context = nullptr;
};

FatalCleanup Cleanup;

}  // namespace

void set_fatal_cleanup(void (*cleanup)(void* context), void* context) { Cleanup = {cleanup, context}; }

void fatal_exit() {
  const FatalCleanup pending = Cleanup;
  // Emptied before the call, so a cleanup that itself reaches fatal_exit is not run again.
  Cleanup = {};
  if (pending.cleanup != nullptr) pending.cleanup(pending.context);
  std::exit(kExitFatal);
}
