// A check that finds many faults tells them all: each message on a line of
// its own in err, in the order found (the case file's refused lines, a
// grid's parameters and placeholders, the patterns list matched nothing
// with). The caller prints err whole, or returns it as its own message.
#pragma once

#include <string>

namespace sweep {

inline void add_fault(std::string* err, const std::string& message) {
  if (!err->empty()) *err += '\n';
  *err += message;
}

}  // namespace sweep
