// (stub: to be written)
#include "tests/harness/harness.h"
