// (stub: to be written)
#include "xeq/run_lock.h"

int take_run_lock(const std::string&) { return 0; }
void release_run_lock() {}
