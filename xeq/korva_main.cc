// korva: submits one run of the simulation engine.
#include "platform/platform.h"
#include "xeq/run_driver.h"

int main(int argc, char** argv) {
  platform::ignore_interrupts();
  return run_driver(argc, argv);
}
