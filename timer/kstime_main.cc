// kstime: the run timer as a command of its own, for batch scripts.
#include "timer/run_timer.h"

int main(int argc, char** argv) { return run_timer(argc, argv) == 1 ? 0 : 1; }
