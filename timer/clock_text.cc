// The two texts of the timer's output lines: the clock text of a moment and
// the duration text of a count of seconds.
#include "timer/clock_text.h"

#include <ctime>

#include "platform/platform.h"

std::string ElapsedMessage = "Elapsed time: ";

namespace {

const char* const kWeekdays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                  "Thursday", "Friday", "Saturday"};
const char* const kMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                 "July",    "August",   "September", "October", "November", "December"};

// The length plus one, as the callers that place the text in an 80-column line
// expect it.
int length_plus_one(const std::string& text) {
  constexpr std::size_t kMax = 0x7ffffffe;
  return static_cast<int>(text.size() < kMax ? text.size() : kMax) + 1;
}

void append_two_digits(std::string& text, int value) {
  text += static_cast<char>('0' + value / 10);
  text += static_cast<char>('0' + value % 10);
}

// A count and its unit word, singular for exactly one.
void append_unit(std::string& text, std::int64_t count, const char* one, const char* many) {
  text += std::to_string(count);
  text += count == 1 ? one : many;
}

}  // namespace

int format_clock_time(std::int64_t time_value, std::string& text) {
  text.clear();
  std::tm local{};
  // Only the current time is ever passed; a moment the conversion refuses
  // gets an empty clock text rather than fields read from nowhere.
  if (!platform::local_time(time_value, local)) return 1;
  if (local.tm_wday < 0 || local.tm_wday > 6 || local.tm_mon < 0 || local.tm_mon > 11) return 1;

  const int hour = local.tm_hour == 24 ? 0 : local.tm_hour;
  const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
  text += std::to_string(hour12);
  text += ':';
  append_two_digits(text, local.tm_min);
  text += hour < 12 ? " AM " : " PM ";
  text += kWeekdays[local.tm_wday];
  text += ", ";
  text += kMonths[local.tm_mon];
  text += ' ';
  text += std::to_string(local.tm_mday);
  text += ", ";
  const long long year = static_cast<long long>(local.tm_year) + 1900;
  std::string digits = std::to_string(year);
  if (year >= 0 && digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  text += digits;
  return length_plus_one(text);
}

int format_elapsed(std::int64_t seconds, std::string& text) {
  // The timer never passes a negative count; should one come, it reads as 0.
  if (seconds < 0) seconds = 0;
  const std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  const std::int64_t hours = rest / 3600;
  rest %= 3600;
  const std::int64_t minutes = rest / 60;
  const std::int64_t secs = rest % 60;

  text = ElapsedMessage;
  if (days != 0) append_unit(text, days, " day ", " days ");
  if (hours != 0) append_unit(text, hours, " hour ", " hours ");
  if (minutes != 0) append_unit(text, minutes, " minute ", " minutes ");
  append_unit(text, secs, " second", " seconds");
  return length_plus_one(text);
}
