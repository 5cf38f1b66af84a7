// (stub: to be written)
#include "common/help.h"

void show_help(const char*) {}
