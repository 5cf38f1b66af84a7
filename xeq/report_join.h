// The report <runid>.rep joined from its two parts <runid>.rp1 and .rp2.
#pragma once

#include <string>

#include "platform/platform.h"

// The report parts <runid>.rp1 and <runid>.rp2 as they stood before the
// engine started.
struct ReportPartStamps {
  platform::FileStamp part1;
  platform::FileStamp part2;
};
ReportPartStamps stamp_report_parts(const std::string& runid);

// After the engine: the report of the run joined from the parts this run's
// engine wrote (those not as they stood before), unless the engine left a
// report itself.
void join_run_report(const std::string& runid, const ReportPartStamps& before);

// Joins the parts that exist, in order and byte for byte, under a temporary
// name beside the report, then renames it to the report. No part there: no
// report. A failure is reported as "korappend: <error>" and the run goes on.
void join_report_files(const std::string& part1, const std::string& part2, const std::string& report);

struct ReportNames {
  std::string part1;
  std::string part2;
  std::string report;
};

// The bare run-file names, or below a network working directory their full
// names.
ReportNames report_names(const std::string& runid, const std::string& directory);
