// (stub: to be written)
#include "timer/run_timer.h"

int run_timer(int, const char* const*) { return 0; }
