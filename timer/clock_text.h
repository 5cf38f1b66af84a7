// Clock and duration texts of the run timer.
#pragma once

#include <cstdint>
#include <string>

// The head of every duration text; "Elapsed time: " at start.
extern std::string ElapsedMessage;

// The clock text of a time value ("9:05 AM Friday, September 4, 2020") in
// text; returns its length plus one.
int format_clock_time(std::int64_t time_value, std::string& text);

// ElapsedMessage followed by the duration text of seconds ("1 hour 5
// seconds") in text; returns its length plus one.
int format_elapsed(std::int64_t seconds, std::string& text);
