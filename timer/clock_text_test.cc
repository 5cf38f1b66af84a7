/*
 * Compares the run timer's clock and duration texts with literal expected strings, and the
 * returned counts with those strings' lengths plus one. Clock cases start from local calendar
 * fields, which mktime turns into a time value, so the expected texts are not tied to one time
 * zone. Duration cases depend on the process-wide ElapsedMessage, so each sets the message it
 * needs and their fixture puts the old one back.
 */
#include "timer/clock_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string>

namespace {

// The time value of a local calendar time, by the same local-time rules the
// clock text uses.
std::int64_t local_moment(int year, int month, int day, int hour, int minute) {
  std::tm tm{};
  // struct tm counts years from 1900 and months from 0, so September 2020 is stored as 120 and 8.
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  // Half a minute that the text must drop, not round up: 9:05:30 still reads 9:05.
  tm.tm_sec = 30;
  // -1 lets mktime decide whether daylight saving holds on that date; a fixed 0 would move summer
  // cases by an hour where it does.
  tm.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&tm));
}

TEST(ClockText, HoursDatesAndNames) {
  struct Case {
    int year, month, day, hour, minute;
    const char* text;
  };
  // Hours 0 and 12 both read as 12, told apart by AM and PM. The dates reach every month and every
  // weekday, so a slip in either name table shows.
  const Case cases[] = {
      {2020, 9, 4, 9, 5, "9:05 AM Friday, September 4, 2020"},
      {2020, 9, 4, 0, 7, "12:07 AM Friday, September 4, 2020"},
      {2020, 9, 4, 12, 0, "12:00 PM Friday, September 4, 2020"},
      {2020, 9, 4, 13, 5, "1:05 PM Friday, September 4, 2020"},
      {2020, 9, 4, 10, 30, "10:30 AM Friday, September 4, 2020"},
      {2020, 9, 4, 11, 59, "11:59 AM Friday, September 4, 2020"},
      {2020, 9, 4, 23, 0, "11:00 PM Friday, September 4, 2020"},
      {2020, 9, 1, 8, 0, "8:00 AM Tuesday, September 1, 2020"},
      {2020, 9, 30, 12, 59, "12:59 PM Wednesday, September 30, 2020"},
      {2021, 1, 3, 10, 0, "10:00 AM Sunday, January 3, 2021"},
      {2021, 2, 1, 10, 0, "10:00 AM Monday, February 1, 2021"},
      {2021, 3, 2, 10, 0, "10:00 AM Tuesday, March 2, 2021"},
      {2021, 4, 7, 10, 0, "10:00 AM Wednesday, April 7, 2021"},
      {2021, 5, 6, 10, 0, "10:00 AM Thursday, May 6, 2021"},
      {2021, 6, 4, 10, 0, "10:00 AM Friday, June 4, 2021"},
      {2021, 7, 3, 10, 0, "10:00 AM Saturday, July 3, 2021"},
      {2021, 8, 1, 10, 0, "10:00 AM Sunday, August 1, 2021"},
      {2021, 10, 31, 10, 0, "10:00 AM Sunday, October 31, 2021"},
      {2021, 11, 25, 10, 0, "10:00 AM Thursday, November 25, 2021"},
      {2021, 12, 31, 10, 0, "10:00 AM Friday, December 31, 2021"},
  };
  for (const Case& c : cases) {
    // The old content must be replaced, not added to.
    std::string text = "left over";
    const int result =
        format_clock_time(local_moment(c.year, c.month, c.day, c.hour, c.minute), text);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(result, static_cast<int>(std::string(c.text).size()) + 1) << c.text;
  }
}

TEST(ClockText, LongestTextFitsTheLine) {
  std::string text;
  // The longest weekday and month names with a two-digit hour and day: 38 characters, so 39 is
  // returned.
  EXPECT_EQ(format_clock_time(local_moment(2020, 9, 30, 12, 59), text), 39);
  EXPECT_EQ(text.size(), 38u);
}

// Restores the process-wide message after a test that replaces it.
struct ElapsedTextTest : ::testing::Test {
  // Read while the fixture is constructed, before the test body assigns its own message.
  std::string saved = ElapsedMessage;
  void TearDown() override { ElapsedMessage = saved; }
};

TEST_F(ElapsedTextTest, UnitsAndPlurals) {
  ElapsedMessage = "Elapsed time: ";
  struct Case {
    std::int64_t seconds;
    const char* text;
  };
  // A zero unit is left out, except seconds, which end every text: 3605 has no minutes part, while
  // 3600 still says 0 seconds. 90061 is 86400 + 3600 + 60 + 1, one of each unit. Days are the
  // largest unit and must keep all their digits, up to INT64_MAX.
  const Case cases[] = {
      {0, "Elapsed time: 0 seconds"},
      {1, "Elapsed time: 1 second"},
      {2, "Elapsed time: 2 seconds"},
      {59, "Elapsed time: 59 seconds"},
      {60, "Elapsed time: 1 minute 0 seconds"},
      {61, "Elapsed time: 1 minute 1 second"},
      {3600, "Elapsed time: 1 hour 0 seconds"},
      {3605, "Elapsed time: 1 hour 5 seconds"},
      {7322, "Elapsed time: 2 hours 2 minutes 2 seconds"},
      {86399, "Elapsed time: 23 hours 59 minutes 59 seconds"},
      {86400, "Elapsed time: 1 day 0 seconds"},
      {86460, "Elapsed time: 1 day 1 minute 0 seconds"},
      {90061, "Elapsed time: 1 day 1 hour 1 minute 1 second"},
      {180122, "Elapsed time: 2 days 2 hours 2 minutes 2 seconds"},
      {100LL * 86400, "Elapsed time: 100 days 0 seconds"},
      {1234LL * 86400 + 1, "Elapsed time: 1234 days 1 second"},
      {999LL * 86400 + 86399, "Elapsed time: 999 days 23 hours 59 minutes 59 seconds"},
      {INT64_MAX, "Elapsed time: 106751991167300 days 15 hours 30 minutes 7 seconds"},
  };
  for (const Case& c : cases) {
    std::string text;
    const int result = format_elapsed(c.seconds, text);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(result, static_cast<int>(std::string(c.text).size()) + 1) << c.text;
  }
}

TEST_F(ElapsedTextTest, MessageHeadsTheText) {
  ElapsedMessage = "Build: ";
  std::string text;
  EXPECT_EQ(format_elapsed(75, text), 27);
  EXPECT_EQ(text, "Build: 1 minute 15 seconds");
  // Shorter than the text already held, so a leftover tail would show.
  format_elapsed(3600, text);
  EXPECT_EQ(text, "Build: 1 hour 0 seconds");

  // Nothing is inserted after the message, and a text longer than the line
  // is held whole.
  ElapsedMessage = "took";
  format_elapsed(5, text);
  EXPECT_EQ(text, "took5 seconds");
  ElapsedMessage = std::string(100, 'x');
  EXPECT_EQ(format_elapsed(5, text), 110);
  EXPECT_EQ(text, std::string(100, 'x') + "5 seconds");
}

TEST_F(ElapsedTextTest, NegativeCountReadsAsZero) {
  ElapsedMessage = "Elapsed time: ";
  std::string text;
  format_elapsed(-5, text);
  EXPECT_EQ(text, "Elapsed time: 0 seconds");
  // INT64_MIN has no positive counterpart, so code that negated the count would overflow here.
  format_elapsed(INT64_MIN, text);
  EXPECT_EQ(text, "Elapsed time: 0 seconds");
}

}  // namespace
