// kstime as batch scripts use it: START and STOP on the time file, the lines
// on standard output, the exit status.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/harness/site.h"

namespace {

using harness::ProcessResult;
using harness::text_mode;

const char* const kUsage =
    "\n"
    "Use KSTIME to start/stop timing (uses file kstime.fil or /ffname)\n\n"
    "Syntax: KSTIME {START | STOP} [/k] [/l] [/m] [/q] [/ffname] [\"message\"]\n\n"
    "   Specify /K to keep the last timemark\n"
    "   Specify /L to left justify timing output\n"
    "   Specify /M with START to allow nested timing\n"
    "   Specify /Q to skip the printing of current time\n"
    "   Specify /ffname to use fname instead of kstime.fil\n"
    "   The default message is \"ELAPSED TIME: \"\n";

std::string mark_bytes(const std::vector<std::int64_t>& marks) {
  std::string bytes;
  for (std::int64_t mark : marks) {
    const auto bits = static_cast<std::uint64_t>(mark);
    for (int i = 0; i < 8; ++i) bytes += static_cast<char>((bits >> (8 * i)) & 0xff);
  }
  return bytes;
}

// The marks of a time file; its length must be a whole number of marks.
std::vector<std::int64_t> read_marks(const std::string& bytes) {
  EXPECT_EQ(bytes.size() % 8, 0u) << "time file of " << bytes.size() << " bytes";
  std::vector<std::int64_t> marks;
  for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) {
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
      bits |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    marks.push_back(static_cast<std::int64_t>(bits));
  }
  return marks;
}

std::string right(const std::string& text) { return std::string(79 - text.size(), ' ') + text; }

// The clock text of a moment, from the C library's own calendar: "9:05 AM
// Friday, September 4, 2020".
std::string clock_text(std::int64_t moment) {
  const std::time_t value = static_cast<std::time_t>(moment);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &value);
#else
  localtime_r(&value, &local);
#endif
  char hour[8], middle[64], day[8], year[16];
  std::strftime(hour, sizeof hour, "%I", &local);
  std::strftime(middle, sizeof middle, ":%M %p %A, %B ", &local);
  std::strftime(day, sizeof day, "%d", &local);
  std::strftime(year, sizeof year, ", %Y", &local);
  return std::to_string(std::atoi(hour)) + middle + std::to_string(std::atoi(day)) + year;
}

// message, then days, hours and minutes where not 0, then the seconds:
// "1 hour 5 seconds".
std::string elapsed_text(std::int64_t seconds, const std::string& message) {
  std::string text = message;
  const auto unit = [&text](std::int64_t count, const char* one, const char* many) {
    text += std::to_string(count) + (count == 1 ? one : many);
  };
  if (seconds >= 86400) unit(seconds / 86400, " day ", " days ");
  if (seconds % 86400 >= 3600) unit(seconds % 86400 / 3600, " hour ", " hours ");
  if (seconds % 3600 >= 60) unit(seconds % 3600 / 60, " minute ", " minutes ");
  unit(seconds % 60, " second", " seconds");
  return text;
}

// A call of kstime with the moments just before and just after it, so that
// what depends on the clock can be checked against every second in between.
struct Call {
  ProcessResult result;
  std::int64_t before = 0;
  std::int64_t after = 0;
};

struct Kstime : SiteTest {
  std::string dir;
  std::string file;
  void SetUp() override {
    SiteTest::SetUp();
    dir = site.run;
    file = harness::join(dir, "kstime.fil");
  }

  Call kstime(const std::vector<std::string>& args) {
    Call call;
    call.before = platform::time_now();
    call.result = harness::run_program(harness::kstime_exe(), args, dir);
    call.after = platform::time_now();
    return call;
  }

  // The clock lines and elapsed lines kstime may have printed in the call.
  static std::set<std::string> clock_lines(const Call& call, bool left) {
    std::set<std::string> lines;
    for (std::int64_t t = call.before; t <= call.after; ++t) lines.insert(left ? clock_text(t) : right(clock_text(t)));
    return lines;
  }
  static std::set<std::string> elapsed_lines(const Call& call, std::int64_t mark, bool left,
                                             const std::string& message = "Elapsed time: ") {
    std::set<std::string> lines;
    for (std::int64_t t = call.before; t <= call.after; ++t) {
      std::int64_t d = t - mark;
      if (d < 0) d += 86400;
      const std::string text = elapsed_text(d, message);
      lines.insert(left || text.size() > 79 ? text : right(text));
    }
    return lines;
  }

  // The lines of the captured output, each of which must end in a text-mode
  // line end.
  static std::vector<std::string> lines_of(const std::string& out) {
    const std::vector<std::string> lines = harness::lines_of(out);
    EXPECT_EQ(harness::text_of(lines), out) << "a line without its text-mode line end";
    return lines;
  }

  // STOP printed its clock line (unless quiet) and an elapsed line measured
  // from mark.
  static void expect_stop_lines(const Call& call, std::int64_t mark, bool left, bool quiet = false,
                                const std::string& message = "Elapsed time: ") {
    const std::vector<std::string> lines = lines_of(call.result.out);
    ASSERT_EQ(lines.size(), quiet ? 1u : 2u) << call.result.out;
    if (!quiet) {
      EXPECT_EQ(clock_lines(call, left).count(lines[0]), 1u) << "[" << lines[0] << "]";
    }
    EXPECT_EQ(elapsed_lines(call, mark, left, message).count(lines.back()), 1u)
        << "[" << lines.back() << "]";
  }
};

TEST_F(Kstime, UsageWithoutAnAction) {
  const std::vector<std::vector<std::string>> calls = {
      {}, {"pause"}, {"startx"}, {"sto"}, {"/q", "start"}, {"pause", "/fother.fil"}};
  for (const auto& args : calls) {
    const ProcessResult r = harness::run_program(harness::kstime_exe(), args, dir);
    EXPECT_EQ(r.out, text_mode(kUsage));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 1);
  }
  EXPECT_TRUE(harness::list_dir(dir).empty());
}

TEST_F(Kstime, StartAndStopFromAShell) {
  const Call start = kstime({"start"});
  EXPECT_EQ(start.result.status, 0);
  const std::vector<std::string> start_lines = lines_of(start.result.out);
  ASSERT_EQ(start_lines.size(), 1u);
  EXPECT_EQ(start_lines[0].size(), 79u);
  EXPECT_EQ(clock_lines(start, false).count(start_lines[0]), 1u) << start_lines[0];
  const std::vector<std::int64_t> marks = read_marks(harness::read_file(file));
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_GE(marks[0], start.before);
  EXPECT_LE(marks[0], start.after);

  const Call stop = kstime({"stop", "/l"});
  EXPECT_EQ(stop.result.status, 0);
  expect_stop_lines(stop, marks[0], true);
  EXPECT_EQ(lines_of(stop.result.out).back().rfind("Elapsed time: ", 0), 0u);
  EXPECT_FALSE(harness::exists(file));
  EXPECT_EQ(stop.result.err, "");
}

TEST_F(Kstime, NestedMarksBehaveAsAStack) {
  const Call outer = kstime({"START", "/M"});
  ASSERT_EQ(outer.result.status, 0);
  const std::string one = harness::read_file(file);
  ASSERT_EQ(one.size(), 8u);
  const Call inner = kstime({"start", "/m", "/q"});
  EXPECT_EQ(inner.result.out, "");
  const std::string two = harness::read_file(file);
  ASSERT_EQ(two.size(), 16u);
  EXPECT_EQ(two.substr(0, 8), one);
  const std::int64_t inner_mark = read_marks(two)[1];
  EXPECT_GE(inner_mark, inner.before);
  EXPECT_LE(inner_mark, inner.after);

  // The inner stop pops the inner mark only; the outer one is left as written.
  const Call stop1 = kstime({"Stop"});
  EXPECT_EQ(stop1.result.status, 0);
  expect_stop_lines(stop1, inner_mark, false);
  for (const std::string& line : lines_of(stop1.result.out)) EXPECT_EQ(line.size(), 79u);
  EXPECT_EQ(harness::read_file(file), one);

  const Call stop2 = kstime({"STOP", "/Q"});
  EXPECT_EQ(stop2.result.status, 0);
  expect_stop_lines(stop2, read_marks(one)[0], false, true);
  EXPECT_FALSE(harness::exists(file));
}

TEST_F(Kstime, StartWithoutNestingDropsEveryMark) {
  harness::write_file(file, mark_bytes({1, 2, 3}));
  const Call start = kstime({"start", "/L"});
  EXPECT_EQ(start.result.status, 0);
  EXPECT_EQ(clock_lines(start, true).count(lines_of(start.result.out).at(0)), 1u);
  const std::vector<std::int64_t> marks = read_marks(harness::read_file(file));
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_GE(marks[0], start.before);
  EXPECT_LE(marks[0], start.after);
}

TEST_F(Kstime, KeepLeavesTheFileByteForByte) {
  const std::int64_t now = platform::time_now();
  // Marks whose bytes differ from one another in every position.
  const std::string bytes = mark_bytes({now - 7200, now - 3661});
  harness::write_file(file, bytes);
  for (int round = 0; round < 2; ++round) {
    const Call stop = kstime({"stop", "/k", "/l"});
    EXPECT_EQ(stop.result.status, 0);
    expect_stop_lines(stop, now - 3661, true);
    EXPECT_EQ(harness::read_file(file), bytes);
  }
  // /K is /k; /k with START does nothing.
  EXPECT_EQ(kstime({"stop", "/K"}).result.status, 0);
  EXPECT_EQ(harness::read_file(file), bytes);
  EXPECT_EQ(kstime({"start", "/k", "/m", "/q"}).result.status, 0);
  EXPECT_EQ(harness::read_file(file).size(), 24u);
}

TEST_F(Kstime, MarkAheadOfTheClock) {
  const std::int64_t now = platform::time_now();
  // Less than a day ahead: measured as across midnight.
  harness::write_file(file, mark_bytes({now + 10}));
  const Call stop = kstime({"stop", "/l"});
  EXPECT_EQ(stop.result.status, 0);
  expect_stop_lines(stop, now + 10, true);
  EXPECT_EQ(lines_of(stop.result.out).back().rfind("Elapsed time: 23 hours 59 minutes ", 0), 0u);
  EXPECT_FALSE(harness::exists(file));

  // A day or more ahead: refused after the clock line, the file untouched.
  const std::string ahead = mark_bytes({now - 5, now + 86400 + 60});
  harness::write_file(file, ahead);
  const Call refused = kstime({"stop", "/l"});
  EXPECT_EQ(refused.result.status, 1);
  const std::vector<std::string> lines = lines_of(refused.result.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(clock_lines(refused, true).count(lines[0]), 1u);
  EXPECT_EQ(lines[1], "Error: negative time reading");
  EXPECT_EQ(harness::read_file(file), ahead);

  const Call quiet = kstime({"stop", "/q"});
  EXPECT_EQ(quiet.result.out, text_mode("Error: negative time reading\n"));
  EXPECT_EQ(harness::read_file(file), ahead);
}

TEST_F(Kstime, DamagedMarks) {
  // A mark far in the past still gives a whole count of days.
  harness::write_file(file, mark_bytes({INT64_MIN}));
  const Call oldest = kstime({"stop", "/q", "/l"});
  EXPECT_EQ(oldest.result.status, 0);
  EXPECT_EQ(oldest.result.out,
            text_mode("Elapsed time: 106751991167300 days 15 hours 30 minutes 7 seconds\n"));
  EXPECT_FALSE(harness::exists(file));

  // The last mark is the last 8 bytes whatever the length; the cut removes
  // exactly those.
  const std::int64_t now = platform::time_now();
  const std::string odd = std::string("abcd") + mark_bytes({now - 100});
  harness::write_file(file, odd);
  const Call stop = kstime({"stop", "/l"});
  EXPECT_EQ(stop.result.status, 0);
  expect_stop_lines(stop, now - 100, true);
  EXPECT_EQ(harness::read_file(file), "abcd");
}

TEST_F(Kstime, StartingTimeThatCannotBeHad) {
  // No time file: the message alone.
  Call missing = kstime({"stop"});
  EXPECT_EQ(missing.result.out, text_mode("Error: unable to retrieve starting time\n"));
  EXPECT_EQ(missing.result.status, 1);

  // A file shorter than a mark: the clock line, the message, the file as it was.
  harness::write_file(file, "abc");
  const Call shorter = kstime({"stop", "/l"});
  EXPECT_EQ(shorter.result.status, 1);
  const std::vector<std::string> lines = lines_of(shorter.result.out);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(clock_lines(shorter, true).count(lines[0]), 1u);
  EXPECT_EQ(lines[1], "Error: unable to retrieve starting time");
  EXPECT_EQ(harness::read_file(file), "abc");
  EXPECT_EQ(kstime({"stop", "/q", "/k"}).result.out,
            text_mode("Error: unable to retrieve starting time\n"));

  harness::write_file(file, "");
  EXPECT_EQ(kstime({"stop", "/q"}).result.out,
            text_mode("Error: unable to retrieve starting time\n"));
  EXPECT_TRUE(harness::exists(file));
}

TEST_F(Kstime, TimeFileNamedByF) {
  // "/f" alone names an empty file name.
  const Call start = kstime({"start", "/f"});
  EXPECT_EQ(start.result.out, text_mode("Error: unable to _open time file\n"));
  EXPECT_EQ(start.result.status, 1);
  const Call stop = kstime({"stop", "/f"});
  EXPECT_EQ(stop.result.out, text_mode("Error: unable to retrieve starting time\n"));
  EXPECT_EQ(stop.result.status, 1);
  EXPECT_TRUE(harness::list_dir(dir).empty());

  // The later /f wins; /F is /f; the name is taken as it stands.
  EXPECT_EQ(kstime({"start", "/q", "/ffirst.fil", "/Fmy run.fil"}).result.status, 0);
  EXPECT_EQ(harness::list_dir(dir), std::vector<std::string>{"my run.fil"});
  EXPECT_EQ(harness::read_file(harness::join(dir, "my run.fil")).size(), 8u);
  EXPECT_EQ(kstime({"stop", "/q", "/fmy run.fil"}).result.status, 0);
  EXPECT_TRUE(harness::list_dir(dir).empty());

  // A directory of that name cannot be a time file.
  harness::make_dir(harness::join(dir, "sub"));
  EXPECT_EQ(kstime({"start", "/fsub"}).result.out, text_mode("Error: unable to _open time file\n"));
  EXPECT_EQ(kstime({"start", "/q", "/fmissing/t.fil"}).result.out,
            text_mode("Error: unable to _open time file\n"));
}

TEST_F(Kstime, MessagesHeadTheElapsedLine) {
  const std::int64_t now = platform::time_now();
  struct Case {
    std::vector<std::string> args;
    std::string message;  // the head of the elapsed line
    bool kept;            // the mark is still there afterwards
  };
  const std::vector<Case> cases = {
      {{"stop", "/l", "Build: "}, "Build: ", false},
      {{"stop", "first ", "/l", "second "}, "second ", false},
      {{"stop", "/kk", "/l"}, "/kk", false},
      {{"stop", "/l", "/x"}, "/x", false},
      {{"stop", "/l", "/K", "took "}, "took ", true},
      {{"stop", "/l", ""}, "", false},
  };
  for (const Case& c : cases) {
    harness::write_file(file, mark_bytes({now - 75}));
    const Call stop = kstime(c.args);
    EXPECT_EQ(stop.result.status, 0);
    expect_stop_lines(stop, now - 75, true, false, c.message);
    EXPECT_EQ(harness::exists(file), c.kept) << c.message;
  }
}

TEST_F(Kstime, LineWidth) {
  // A mark 18010 s back gives "5 hours NN seconds" (18 characters, NN from
  // 10 to 59) for the next 49 seconds; messages of 60, 61 and 62 characters
  // make texts of 78, 79 and 80 characters.
  const std::int64_t mark = platform::time_now() - 18010;
  struct Case {
    std::size_t message_length;
    std::size_t blanks;  // before the text when right-justified
  };
  for (const Case c : {Case{60, 1}, Case{61, 0}, Case{62, 0}, Case{150, 0}}) {
    const std::string message(c.message_length, 'm');
    harness::write_file(file, mark_bytes({mark}));
    const Call stop = kstime({"stop", "/q", message});
    EXPECT_EQ(stop.result.status, 0);
    const std::vector<std::string> lines = lines_of(stop.result.out);
    ASSERT_EQ(lines.size(), 1u);
    const std::string head = std::string(c.blanks, ' ') + message + "5 hours ";
    ASSERT_EQ(lines[0].size(), head.size() + 10);
    EXPECT_EQ(lines[0].substr(0, head.size()), head);
    const std::string tail = lines[0].substr(head.size());
    EXPECT_TRUE(tail[0] >= '1' && tail[0] <= '5' && tail[1] >= '0' && tail[1] <= '9') << tail;
    EXPECT_EQ(tail.substr(2), " seconds");
  }
}

TEST_F(Kstime, TheRunsOwnSequence) {
  // The driver's quiet START, the engine's START replacing its mark, the
  // engine's STOP keeping it, the driver's STOP measuring from it.
  const std::string f = "/frun 1.fil";
  const std::string path = harness::join(dir, "run 1.fil");
  const Call driver_start = kstime({"start", "/q", f});
  EXPECT_EQ(driver_start.result.out, "");
  ASSERT_EQ(harness::read_file(path).size(), 8u);

  harness::write_file(path, mark_bytes({platform::time_now() - 3}));  // the driver's mark, older
  const Call engine_start = kstime({"start", "/l", f});
  EXPECT_EQ(clock_lines(engine_start, true).count(lines_of(engine_start.result.out).at(0)), 1u);
  const std::string engine_mark = harness::read_file(path);
  const std::vector<std::int64_t> marks = read_marks(engine_mark);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_GE(marks[0], engine_start.before);

  const Call engine_stop = kstime({"stop", "/l", f, "/k"});
  expect_stop_lines(engine_stop, marks[0], true);
  EXPECT_EQ(harness::read_file(path), engine_mark);

  const Call driver_stop = kstime({"stop", "/l", f});
  EXPECT_EQ(driver_stop.result.status, 0);
  expect_stop_lines(driver_stop, marks[0], true);
  EXPECT_FALSE(harness::exists(path));
}

TEST_F(Kstime, TimeFileThatCannotBeRemoved) {
  harness::write_file(file, mark_bytes({platform::time_now()}));
#ifdef _WIN32
  // A file held open by another program without delete sharing.
  std::FILE* held = std::fopen(file.c_str(), "rb");
  ASSERT_NE(held, nullptr);
#else
  // A directory without write permission; root is not stopped by that.
  namespace fs = std::filesystem;
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  std::FILE* probe = std::fopen(harness::join(dir, "probe").c_str(), "w");
  if (probe != nullptr) {
    std::fclose(probe);
    std::remove(harness::join(dir, "probe").c_str());
    fs::permissions(dir, fs::perms::owner_all);
    GTEST_SKIP() << "the directory's permissions do not stop this user";
  }
#endif
  const Call stop = kstime({"stop", "/l"});
#ifdef _WIN32
  std::fclose(held);
#else
  fs::permissions(dir, fs::perms::owner_all);
#endif
  EXPECT_EQ(stop.result.status, 1);
  const std::string out = stop.result.out;
  const std::string tail = "Error: unable to remove time file";
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail);  // no line end
  EXPECT_EQ(lines_of(out.substr(0, out.size() - tail.size())).size(), 2u);
  EXPECT_EQ(harness::read_file(file).size(), 8u);
}

}  // namespace
