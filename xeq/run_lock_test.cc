#include "xeq/run_lock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "common/exit_status.h"
#include "platform/platform.h"
#include "tests/harness/harness.h"

namespace {

TEST(LockLine, RoundTripsAndCleansFields) {
  LockRecord record;
  record.pid = 4242;
  record.host = "build host";
  record.user = "ann\tlee\n";
  record.start = 1600000000;
  record.version = "38.0   Build 17";
  const std::string line = format_lock_line(record);
  EXPECT_EQ(line, "4242\tbuild host\tann lee \t1600000000\t38.0   Build 17\n");
  LockRecord back;
  ASSERT_TRUE(parse_lock_line(line, back));
  EXPECT_EQ(back.pid, 4242);
  EXPECT_EQ(back.host, "build host");
  EXPECT_EQ(back.user, "ann lee ");
  EXPECT_EQ(back.start, 1600000000);
  EXPECT_EQ(back.version, "38.0   Build 17");
  EXPECT_EQ(back.engine_pid, 0);

  // Once the engine runs, the lock names it after the five fields.
  record.engine_pid = 4343;
  record.engine_start = 1600000005;
  const std::string with_engine = format_lock_line(record);
  EXPECT_EQ(with_engine, "4242\tbuild host\tann lee \t1600000000\t38.0   Build 17\t4343\t1600000005\n");
  ASSERT_TRUE(parse_lock_line(with_engine, back));
  EXPECT_EQ(back.pid, 4242);
  EXPECT_EQ(back.engine_pid, 4343);
  EXPECT_EQ(back.engine_start, 1600000005);
}

TEST(LockLine, RefusesAnythingButOneWellFormedLine) {
  const char* const bad[] = {
      "",                                     // empty
      "12\thost\tuser\t1600000000\tv",        // no line end: still being written
      "12\thost\tuser\t1600000000\n",         // four fields
      "12\thost\tuser\t1600000000\tv\tx\n",   // six fields
      "0\thost\tuser\t1600000000\tv\n",       // no process has id 0
      "-5\thost\tuser\t1600000000\tv\n",      // sign
      "12a\thost\tuser\t1600000000\tv\n",     // not a number
      " 12\thost\tuser\t1600000000\tv\n",     // blank before the number
      "12\t\tuser\t1600000000\tv\n",          // no host
      "12\thost\tuser\tnoon\tv\n",            // start time not a number
      "12\thost\tuser\t1600000000\tv\n\n",    // two lines
      "12\thost\tuser\t1600000000\tv\nmore\n",
      "99999999999999999999\th\tu\t1\tv\n",   // too long to be a process id
      "12\thost\tuser\t1600000000\tv\t0\t1600000000\n",   // no engine has id 0
      "12\thost\tuser\t1600000000\tv\t13\tsoon\n",        // engine start not a number
      "12\thost\tuser\t1600000000\tv\t13\t1\tx\n",       // eight fields
  };
  for (const char* text : bad) {
    LockRecord record;
    EXPECT_FALSE(parse_lock_line(text, record)) << "accepted: " << text;
  }
  LockRecord record;
  EXPECT_TRUE(parse_lock_line("12\th\t\t0\t\r\n", record)) << "an empty user and version are fine";
}

// The lock is named by the runid; a runid with a directory part puts it in
// that directory, which lets these tests work in a scratch directory.
struct LockCase {
  std::string dir = harness::make_scratch_dir();
  std::string runid = harness::join(dir, "run1");
  std::string lock = runid + ".lck";
  RunLock held;
  ~LockCase() { release_run_lock(held); }
};

std::string foreign_lock(const std::string& host, long long pid) {
  LockRecord record;
  record.pid = pid;
  record.host = host;
  record.user = "someone";
  record.start = platform::time_now() - 3600;
  record.version = "38.0";
  return format_lock_line(record);
}

// Far above any process id in use on either platform.
constexpr long long kDeadPid = 999999999;

TEST(RunLock, TakenHeldAndReleased) {
  LockCase c;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(take_run_lock(c.runid, c.held));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  LockRecord record;
  ASSERT_TRUE(parse_lock_line(harness::read_file(c.lock), record));
  EXPECT_EQ(record.pid, platform::process_id());
  EXPECT_EQ(record.host, platform::host_name());
  EXPECT_LE(record.start, platform::time_now());
  release_run_lock(c.held);
  EXPECT_FALSE(harness::exists(c.lock));
  release_run_lock(c.held);  // a second release is harmless
}

// A fatal condition ends the process where it is found; the lock it held
// goes with it, and a lock released before is not touched again.
TEST(RunLockDeathTest, AFatalExitRemovesTheHeldLock) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  LockCase c;
  EXPECT_EXIT(
      {
        RunLock held;
        if (!take_run_lock(c.runid, held)) std::exit(2);
        fatal_exit();
      },
      testing::ExitedWithCode(harness::kFatalStatus), "");
  EXPECT_FALSE(harness::exists(c.lock));

  EXPECT_EXIT(
      {
        RunLock held;
        if (!take_run_lock(c.runid, held)) std::exit(2);
        release_run_lock(held);
        harness::write_file(c.lock, "another run's lock\n");
        fatal_exit();
      },
      testing::ExitedWithCode(harness::kFatalStatus), "");
  EXPECT_EQ(harness::read_file(c.lock), "another run's lock\n");
}

TEST(RunLock, RefusesALockOfAnotherHostOrAYoungUnreadableOne) {
  struct Case {
    const char* what;
    std::string contents;
    std::string shown;  // process and host as the message names them
  };
  const std::string other_host = "some-other-host-" + platform::host_name();
  const Case cases[] = {
      {"another host", foreign_lock(other_host, kDeadPid), "999999999 on " + other_host},
      {"empty and young", "", "(unknown) on (unknown)"},
      {"half written", "12\thost", "(unknown) on (unknown)"},
  };
  for (const Case& k : cases) {
    LockCase c;
    harness::write_file(c.lock, k.contents);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(take_run_lock(c.runid, c.held)) << k.what;
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string head = "Error: runid " + c.runid + " is in use by process " + k.shown + " since ";
    EXPECT_EQ(err.substr(0, head.size()), head) << k.what << ": " << err;
    EXPECT_GT(err.size(), head.size() + 1) << k.what << ": no start time";
    EXPECT_EQ(err.back(), '\n') << k.what;
    EXPECT_EQ(harness::read_file(c.lock), k.contents) << k.what << ": the lock was touched";
  }
}

TEST(RunLock, RemovesAStaleLockAndTakesIt) {
  const std::string own_host = platform::host_name();
  struct Case {
    const char* what;
    std::string contents;
    bool make_old;
  };
  const Case cases[] = {
      {"dead process on this host", foreign_lock(own_host, kDeadPid), false},
      {"our own process id, left by an earlier process", foreign_lock(own_host, platform::process_id()), false},
      {"empty and old", "", true},
      {"garbage and old", "not a lock at all", true},
  };
  for (const Case& k : cases) {
    LockCase c;
    harness::write_file(c.lock, k.contents);
    if (k.make_old) {
      std::filesystem::last_write_time(c.lock, std::filesystem::file_time_type::clock::now() -
                                                   std::chrono::minutes(5));
    }
    testing::internal::CaptureStderr();
    EXPECT_TRUE(take_run_lock(c.runid, c.held)) << k.what;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Removing stale lock " + c.lock + "\n") << k.what;
    LockRecord record;
    ASSERT_TRUE(parse_lock_line(harness::read_file(c.lock), record)) << k.what;
    EXPECT_EQ(record.pid, platform::process_id()) << k.what;
  }
}

TEST(RunLock, QuotesALockNameHoldingABlank) {
  LockCase c;
  const std::string runid = harness::join(c.dir, "my run");
  harness::write_file(runid + ".lck", foreign_lock(platform::host_name(), kDeadPid));
  testing::internal::CaptureStderr();
  EXPECT_TRUE(take_run_lock(runid, c.held));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Removing stale lock \"" + runid + ".lck\"\n");
  release_run_lock(c.held);
  EXPECT_FALSE(harness::exists(runid + ".lck"));
}

TEST(RunLock, GoesOnWithoutALockWhenNoneCanBeMade) {
  LockCase c;
  const std::string missing = harness::join(harness::join(c.dir, "no-such-dir"), "run1");
  testing::internal::CaptureStderr();
  EXPECT_TRUE(take_run_lock(missing, c.held));
  harness::make_dir(c.lock);  // a directory of the lock's name is nobody's lock
  EXPECT_TRUE(take_run_lock(c.runid, c.held));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  release_run_lock(c.held);
  EXPECT_TRUE(harness::exists(c.lock)) << "the directory must stay";
}

TEST(CreateExclusive, CreatesOnceAndReportsTheRest) {
  const std::string dir = harness::make_scratch_dir();
  const std::string path = harness::join(dir, "a.lck");
  EXPECT_EQ(platform::create_exclusive(path, "one\n"), platform::CreateResult::created);
  EXPECT_EQ(platform::create_exclusive(path, "two\n"), platform::CreateResult::exists);
  EXPECT_EQ(harness::read_file(path), "one\n") << "binary, and never replaced";
  EXPECT_EQ(platform::create_exclusive(harness::join(harness::join(dir, "missing"), "a.lck"), "x"),
            platform::CreateResult::failed);
  long long age = -1;
  ASSERT_TRUE(platform::file_age_seconds(path, age));
  EXPECT_GE(age, 0);
  EXPECT_LE(age, 5);
  std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(3));
  ASSERT_TRUE(platform::file_age_seconds(path, age));
  EXPECT_GE(age, 179);
  EXPECT_LE(age, 185);
  EXPECT_FALSE(platform::file_age_seconds(harness::join(dir, "none"), age));

  // A file can be stamped ahead of the clock read a moment before (a coarse
  // clock, another host's clock): it is as young as can be, not negative.
  std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(3));
  ASSERT_TRUE(platform::file_age_seconds(path, age));
  EXPECT_EQ(age, 0);
}

}  // namespace
