// The timer command and its time file: a stack of 8-byte little-endian time
// marks, pushed by START and read or popped by STOP.
#include "timer/run_timer.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "common/text_compare.h"
#include "platform/platform.h"
#include "timer/clock_text.h"

namespace {

constexpr std::size_t kLineWidth = 79;  // the text part of the 80-column line
constexpr long long kMarkSize = 8;
constexpr std::int64_t kOneDay = 86400;

struct TimerArgs {
  bool keep = false;     // /k
  bool left = false;     // /l
  bool nested = false;   // /m
  bool quiet = false;    // /q
  std::string file = "kstime.fil";
};

bool same_text(const char* a, const char* b) { return equal_ignoring_case(a, b); }

bool has_prefix(const char* text, const char* prefix) { return starts_ignoring_case(text, prefix); }

void print_usage() {
  std::printf("\n%s%s%s%s%s%s%s%s",
              "Use KSTIME to start/stop timing (uses file kstime.fil or /ffname)\n\n",
              "Syntax: KSTIME {START | STOP} [/k] [/l] [/m] [/q] [/ffname] [\"message\"]\n\n",
              "   Specify /K to keep the last timemark\n",
              "   Specify /L to left justify timing output\n",
              "   Specify /M with START to allow nested timing\n",
              "   Specify /Q to skip the printing of current time\n",
              "   Specify /ffname to use fname instead of kstime.fil\n",
              "   The default message is \"ELAPSED TIME: \"\n");
}

// Options from element 2 on; every other argument becomes the message at once.
TimerArgs scan_arguments(int argc, const char* const* argv) {
  TimerArgs args;
  for (int i = 2; i < argc; ++i) {
    const char* arg = argv[i];
    if (same_text(arg, "/k")) args.keep = true;
    else if (same_text(arg, "/l")) args.left = true;
    else if (same_text(arg, "/m")) args.nested = true;
    else if (same_text(arg, "/q")) args.quiet = true;
    else if (has_prefix(arg, "/f")) args.file = arg + 2;
    else ElapsedMessage = arg;
  }
  return args;
}

// One output line: the text right-justified to column 79, or alone with /l.
// A text wider than the line (a long message) is printed whole, left-justified.
void print_line(const std::string& text, bool left) {
  if (left || text.size() > kLineWidth) {
    std::printf("%s\n", text.c_str());
  } else {
    const std::string line = std::string(kLineWidth - text.size(), ' ') + text;
    std::printf("%s\n", line.c_str());
  }
}

void print_clock_line(std::int64_t now, bool left) {
  std::string text;
  format_clock_time(now, text);
  print_line(text, left);
}

void encode_mark(std::int64_t value, unsigned char bytes[kMarkSize]) {
  const std::uint64_t bits = static_cast<std::uint64_t>(value);
  for (int i = 0; i < kMarkSize; ++i) bytes[i] = static_cast<unsigned char>(bits >> (8 * i));
}

std::int64_t decode_mark(const unsigned char bytes[kMarkSize]) {
  std::uint64_t bits = 0;
  for (int i = 0; i < kMarkSize; ++i) bits |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
  return static_cast<std::int64_t>(bits);
}

bool timer_start(const TimerArgs& args) {
  // Without /m the file is written over in place and cut after the one mark,
  // which leaves what emptying it first would, for less than a file system
  // pays to empty and rewrite a file.
  const int fd = platform::file_open(args.file, args.nested ? platform::OpenMode::write_create_append
                                                            : platform::OpenMode::write_create);
  if (fd < 0) {
    std::printf("Error: unable to _open time file\n");
    return false;
  }
  const std::int64_t now = platform::time_now();
  if (!args.quiet) print_clock_line(now, args.left);
  unsigned char mark[kMarkSize];
  encode_mark(now, mark);
  // A failed write is not reported; the file then holds what was written.
  const long long written = platform::file_write(fd, mark, sizeof mark);
  if (!args.nested) platform::file_truncate(fd, written > 0 ? written : 0);
  platform::file_close(fd);
  return true;
}

// now - start in seconds; a difference beyond the 64-bit range (only a
// damaged mark gives one) is held at its end.
std::int64_t seconds_between(std::int64_t start, std::int64_t now) {
  std::int64_t d;
  if (!__builtin_sub_overflow(now, start, &d)) return d;
  return start < 0 ? INT64_MAX : INT64_MIN;
}

bool timer_stop(const TimerArgs& args) {
  const int fd = platform::file_open(args.file, platform::OpenMode::read_write);
  if (fd < 0) {
    std::printf("Error: unable to retrieve starting time\n");
    return false;
  }
  const std::int64_t now = platform::time_now();
  if (!args.quiet) print_clock_line(now, args.left);

  // The last mark is the last 8 bytes, whatever the length of the file.
  const long long length = platform::file_seek(fd, 0, SEEK_END);
  const long long position = length - kMarkSize;
  unsigned char mark[kMarkSize];
  if (length < kMarkSize || platform::file_seek(fd, position, SEEK_SET) != position ||
      platform::file_read(fd, mark, sizeof mark) != kMarkSize) {
    // No whole mark to measure from: the file is left as it is.
    platform::file_close(fd);
    std::printf("Error: unable to retrieve starting time\n");
    return false;
  }
  std::int64_t elapsed = seconds_between(decode_mark(mark), now);
  if (elapsed < 0) {
    // A start up to a day ahead is taken as a timing across midnight.
    elapsed += kOneDay;
    if (elapsed <= 0) {
      std::printf("Error: negative time reading\n");
      platform::file_close(fd);
      return false;
    }
  }
  std::string text;
  format_elapsed(elapsed, text);
  print_line(text, args.left);

  if (args.keep) {
    platform::file_close(fd);
    return true;
  }
  if (position > 0) {
    platform::file_truncate(fd, position);  // a failed cut is not reported
    platform::file_close(fd);
    return true;
  }
  platform::file_close(fd);
  if (std::remove(args.file.c_str()) != 0) {
    std::printf("Error: unable to remove time file");
    return false;
  }
  return true;
}

}  // namespace

int run_timer(int argc, const char* const* argv) {
  if (argc < 2 || argv[1] == nullptr) {
    print_usage();
    std::fflush(stdout);
    return 0;
  }
  const bool start = same_text(argv[1], "START");
  if (!start && !same_text(argv[1], "STOP")) {
    print_usage();
    std::fflush(stdout);
    return 0;
  }
  const TimerArgs args = scan_arguments(argc, argv);
  const bool done = start ? timer_start(args) : timer_stop(args);
  // The lines stand before whatever a child or the error stream writes next.
  std::fflush(stdout);
  return done ? 1 : 0;
}
