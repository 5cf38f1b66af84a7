// korva: submits one run of the simulation engine.
#include <cstdlib>

#include "common/exit_status.h"
#include "platform/child.h"
#include "xeq/run_driver.h"

int main(int argc, char** argv) {
  platform::take_interrupts(false);
  const int status = run_driver(argc, argv);
  // A fatal condition ends korva with its own status, interrupted or not.
  if (status == kExitFatal) std::exit(kExitFatal);
  // An interrupt ends korva only now, with every step of the run done, and
  // so that its caller (a shell loop, say) sees it.
  if (const int interrupt = platform::noted_interrupt(); interrupt != 0) platform::end_by_interrupt(interrupt);
  return status;
}
