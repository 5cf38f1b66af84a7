#include "common/exit_status.h"

#include <cstdlib>

void fatal_exit() { std::exit(kExitFatal); }
