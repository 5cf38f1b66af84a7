#include "xeq/report_join.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include "common/paths.h"
#include "platform/platform.h"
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
  const int error = errno;
  std::remove(temporary.c_str());
  errno = error;
  std::perror("korappend");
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
