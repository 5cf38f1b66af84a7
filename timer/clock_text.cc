// (stub: to be written)
#include "timer/clock_text.h"

std::string ElapsedMessage = "Elapsed time: ";
int format_clock_time(std::int64_t, std::string& text) { text.clear(); return 1; }
int format_elapsed(std::int64_t, std::string& text) { text = ElapsedMessage; return 1; }
