// Helpers of the tests that run ksweep on a study: the rows of its
// tab-separated status, and whether a korva still holds a run lock.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/harness/harness.h"
#include "xeq/run_lock.h"

namespace sweep_study {

// One row of "ksweep status /tsv", by column name.
using Row = std::map<std::string, std::string>;

inline std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t from = 0;
  for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
    fields.push_back(line.substr(from, tab - from));
  fields.push_back(line.substr(from));
  return fields;
}

// The rows of status /tsv output, by "folder/runid".
inline std::map<std::string, Row> tsv_rows(const std::string& out) {
  const std::vector<std::string> lines = harness::lines_of(out);
  std::map<std::string, Row> rows;
  if (lines.empty()) return rows;
  const std::vector<std::string> header = fields_of(lines[0]);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> fields = fields_of(lines[i]);
    Row row;
    for (std::size_t f = 0; f < header.size() && f < fields.size(); ++f) row[header[f]] = fields[f];
    rows[row["folder"] + "/" + row["runid"]] = row;
  }
  return rows;
}

// True while a korva holds the run lock: the file is there and names a live
// process. (A korva that was killed leaves its lock, which the next run of
// the runid removes as stale.)
inline bool lock_held(const std::string& path) {
  LockRecord lock;
  return harness::exists(path) && parse_lock_line(harness::read_file(path), lock) && platform::process_alive(lock.pid);
}

}  // namespace sweep_study
