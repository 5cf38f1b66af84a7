// Reading the files of many cases at once: the time goes into opening one
// small file after another, which the system can do for several callers at
// the same time. The lines of a large case file are split the same way.
#pragma once

#include <cstddef>
#include <functional>

namespace sweep {

// Calls read_some(from, to) on shares of 0..count that together cover it,
// of share each (the last smaller), on a thread per processor (up to 16)
// when count is large; returns when all are done. read_some may run on
// several threads at once, each opening only files of its own. Files are
// written the same way: a share of the files of one folder keeps the
// threads from queueing on one folder's lock.
void read_in_parallel(std::size_t count, const std::function<void(std::size_t, std::size_t)>& read_some,
                      std::size_t share = 64);

}  // namespace sweep
