/*
 * Turns child-program failures into single stderr lines, taking the reason's wording from the
 * platform layer.
 */
#include "xeq/child_report.h"

#include <cstdio>

void report_not_started(const std::string& program, int error) {
  std::fprintf(stderr, "korva: cannot start %s: %s\n", program.c_str(), platform::error_text(error).c_str());
}

void report_engine_end(const platform::ChildEnd& end) {
  const std::string how = platform::abnormal_end_text(end);
  // An empty text means there is nothing abnormal to report, so nothing is printed.
  if (!how.empty()) std::fprintf(stderr, "korva: the engine ended with %s\n", how.c_str());
}
