// The error space: a failure's reason read back through last_error and told
// in the words both platforms print, on many threads at once.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/platform.h"
#include "tests/harness/harness.h"

namespace {

TEST(Errors, AFailedReadIsToldInTheSameWordsOnEitherPlatform) {
  const std::string dir = harness::make_scratch_dir();
  std::string bytes;
  const struct {
    std::string path;
    const char* words;
  } cases[] = {
      {harness::join(dir, "missing"), "No such file or directory"},
      {dir, "Is a directory"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(platform::read_small_file(c.path, bytes)) << c.path;
    EXPECT_EQ(platform::error_text(platform::last_error()), c.words) << c.path;
  }
  EXPECT_FALSE(platform::make_directory(harness::join(harness::join(dir, "missing"), "x")));
  EXPECT_EQ(platform::error_text(platform::last_error()), "No such file or directory");
}

// Each thread gets the words of its own error, those of the table and those
// made for a number the table does not know ("Unknown error 100003" on
// posix) alike.
TEST(Errors, ErrorTextIsSafeOnManyThreads) {
  const int known = [] {
    std::string bytes;
    platform::read_small_file(harness::join(harness::make_scratch_dir(), "missing"), bytes);
    return platform::last_error();
  }();
  const std::string known_words = platform::error_text(known);
  std::vector<std::string> unknown_words;
  for (int t = 0; t < 8; ++t) unknown_words.push_back(platform::error_text(100000 + t));

  std::vector<int> wrong(8, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 20000; ++i) {
        const bool odd = i % 2 != 0;
        const std::string words = platform::error_text(odd ? known : 100000 + t);
        wrong[t] += words != (odd ? known_words : unknown_words[t]);
      }
    });
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

}  // namespace
