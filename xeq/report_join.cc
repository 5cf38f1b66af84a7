#include "xeq/report_join.h"

#include <cstdio>
#include <vector>

#include "platform/platform.h"
#include "xeq/paths.h"
#include "xeq/run_files.h"

void join_report_files(const std::string& part1, const std::string& part2, const std::string& report) {
  std::vector<std::string> parts;
  for (const std::string* part : {&part1, &part2})
    if (file_exists(*part)) parts.push_back(*part);
  if (parts.empty()) return;

  // Written aside and renamed, so that the report is never seen half written.
  // The name beside it is no longer than the run's own files (.log2), so
  // that it fits wherever they fit.
  const std::string temporary = report + "~";
  std::remove(temporary.c_str());
  if (platform::concatenate_files(parts, temporary) && platform::rename_replace(temporary, report))
    return;
  const int error = platform::last_error();
  std::remove(temporary.c_str());
  platform::report_error("korappend", error);
}

ReportNames report_names(const std::string& runid, const std::string& directory) {
  ReportNames names{run_file(runid, ".rp1"), run_file(runid, ".rp2"), run_file(runid, ".rep")};
  if (is_network_directory(directory)) {
    names.part1 = network_name(directory, names.part1);
    names.part2 = network_name(directory, names.part2);
    names.report = network_name(directory, names.report);
  }
  return names;
}

ReportPartStamps stamp_report_parts(const std::string& runid) {
  return {platform::file_stamp(run_file(runid, ".rp1")), platform::file_stamp(run_file(runid, ".rp2"))};
}

void join_run_report(const std::string& runid, const ReportPartStamps& before) {
  if (file_exists(run_file(runid, ".rep"))) return;
  // A part the engine did not write is an earlier run's: it stays in place
  // but is not this run's report. It is left out by an empty name, which
  // names no file.
  const bool new1 = platform::file_stamp(run_file(runid, ".rp1")) != before.part1;
  const bool new2 = platform::file_stamp(run_file(runid, ".rp2")) != before.part2;
  if (!new1 && !new2) return;
  const ReportNames names = report_names(runid, working_directory());
  join_report_files(new1 ? names.part1 : std::string(), new2 ? names.part2 : std::string(), names.report);
}
