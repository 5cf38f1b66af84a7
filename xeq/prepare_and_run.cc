// (stub: to be written)
#include "xeq/prepare_and_run.h"

int prepare_and_run(const std::string&, const std::string&, const std::string&, const RunOptions&,
                    const std::string&) { return 0; }
