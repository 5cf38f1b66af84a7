/*
 * Keeps the halt reason in a small text file and turns it back into the why of unreached cases.
 * write_stop and read_stop share the format: a fixed first line, then a tab-separated reason.
 * not_reached_why reads it only when its time stamp still fits the case file.
 */
#include "sweep/sweep_stop.h"

#include "platform/platform.h"
#include "sweep/file_text.h"
#include "sweep/paths.h"
#include "sweep/record.h"

namespace sweep {

namespace {

constexpr const char* kFirstLine = "ksweep stop\t1";
// How the halt rule's line begins (retry.cc).
constexpr std::string_view kHaltPrefix = "Stopped: ";

}  // namespace

std::string run_stop_file(const std::string& sweep_dir) { return in_dir(sweep_dir, "stopped"); }

bool write_stop(const std::string& path, const std::string& halted) {
  // "Stopped: the first 10 attempts" is kept as "the first 10 attempts", since not_reached_why
  // puts its own words before it.
  const std::string reason = halted.rfind(kHaltPrefix, 0) == 0 ? halted.substr(kHaltPrefix.size()) : halted;
  return write_aside(path, std::string(kFirstLine) + "\nreason\t" + escape_value(reason) + "\n");
}

std::string read_stop(const std::string& path) {
  std::string text, reason;
  if (!platform::read_small_file(path, text)) return "";
  for_each_line_after(text, kFirstLine, [&](std::string_view line) {
    if (line.rfind("reason\t", 0) == 0) reason = unescape_value(line.substr(7));
    return true;
  });
  return reason;
}

std::string not_reached_why(const CaseFile& file) {
  const std::string path = run_stop_file(sweep_folder(file.path));
  const platform::FileStamp stop = platform::file_stamp(path);
  // A case file modified after the stop file gets no reason; equal times still count as unchanged.
  if (!stop.exists || stop.modified < platform::file_stamp(file.path).modified) return "";
  const std::string reason = read_stop(path);
  return reason.empty() ? "" : "the sweep stopped: " + reason;
}

}  // namespace sweep
