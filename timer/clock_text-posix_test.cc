// The clock text follows the time-zone rules of the process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "timer/clock_text.h"

namespace {

// Checks format_clock_time on fixed moments under several TZ values; the fixture saves the
// process's TZ before each test and restores it afterwards, so no zone leaks into later tests.
struct ZoneTest : ::testing::Test {
  std::string saved;
  // Tells an unset TZ from an empty one, which saved alone cannot.
  bool had = false;
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) {
      had = true;
      saved = tz;
    }
  }
  void TearDown() override {
    if (had) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  static void zone(const char* tz) {
    setenv("TZ", tz, 1);
    // Makes the C library reread TZ, since setenv changes only the environment.
    tzset();
  }
};

TEST_F(ZoneTest, LocalNotUniversalTime) {
  struct Case {
    const char* tz;
    std::int64_t value;
    const char* text;
  };
  // POSIX offsets count westward: XST-3 is three hours ahead of UTC, so 06:05 UTC reads 9:05 AM;
  // YST10 is ten behind.
  const Case cases[] = {
      {"UTC0", 1599210300, "9:05 AM Friday, September 4, 2020"},          // 09:05 UTC
      {"XST-3", 1599199500, "9:05 AM Friday, September 4, 2020"},         // 06:05 UTC
      {"XST-3", 1599210300, "12:05 PM Friday, September 4, 2020"},
      {"YST10", 1599210300, "11:05 PM Thursday, September 3, 2020"},      // the day before
      {"UTC0", 0, "12:00 AM Thursday, January 1, 1970"},
      {"UTC0", 4102444799, "11:59 PM Thursday, December 31, 2099"},
  };
  for (const Case& c : cases) {
    zone(c.tz);
    std::string text;
    format_clock_time(c.value, text);
    EXPECT_EQ(text, c.text) << c.tz << " " << c.value;
  }
}

}  // namespace
