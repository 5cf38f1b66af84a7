// Helpers of the tests that run ksweep on a study: the rows of its
// tab-separated status and of a CSV table, whether a korva still holds a
// run lock, ksweep started in the background, and the fixtures of the
// tests that run it on a site.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "platform/child.h"
#include "tests/harness/harness.h"
#include "tests/harness/site.h"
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

// The line of a lock file held by a live process of this host: this
// test's own.
inline std::string live_lock_line() {
  LockRecord lock;
  lock.pid = platform::process_id();
  lock.host = platform::host_name();
  lock.user = "tester";
  lock.start = platform::time_now();
  lock.version = "38.0";
  return format_lock_line(lock) + "\n";
}

// ksweep started in the background, through the pool's own start.
struct Background {
  platform::Child child;
  std::vector<platform::Child> children;
  platform::ChildEnd end;

  // In a group of its own (Windows: a job), which kill_child ends whole;
  // else kill_child ends ksweep alone.
  bool start(const std::string& dir, const std::vector<std::string>& args, bool own_group = true) {
    platform::ChildSpec spec;
    spec.program = harness::ksweep_exe();
    spec.argv = {harness::ksweep_exe()};
    spec.argv.insert(spec.argv.end(), args.begin(), args.end());
    spec.directory = dir;
    spec.in.kind = platform::StreamKind::empty;
    spec.out = {platform::StreamKind::file, harness::join(dir, "ksweep.out")};
    spec.err = {platform::StreamKind::file, harness::join(dir, "ksweep.err")};
    spec.own_group = own_group;
    int error = 0;
    const bool ok = platform::start_child(spec, child, &error);
    children = {child};
    return ok;
  }
  bool wait(int seconds) {
    for (int waited = 0; waited < seconds * 10; ++waited) {
      const platform::Waited w = platform::wait_any(children, 100);
      if (w.result == platform::WaitResult::ended) {
        end = w.end;
        platform::release_child(children[0], false);
        return true;
      }
    }
    return false;
  }
};

// ksweep run in the site's run folder.
class SweepSite : public SiteTest {
 protected:
  harness::ProcessResult ksweep(const std::vector<std::string>& args, const harness::EnvChanges& env = {}) const {
    return harness::run_program(harness::ksweep_exe(), args, site.run, env);
  }

  // A folder of the study with one stand-in input per runid.
  void inputs(const std::string& folder, const std::vector<std::pair<std::string, std::vector<std::string>>>& cases) {
    harness::make_dir(in_run(folder));
    for (const auto& [runid, directives] : cases)
      harness::write_input(harness::join(in_run(folder), runid + ".inp"), directives);
  }

  // The rows of status /tsv (with more words), by "folder/runid".
  std::map<std::string, Row> status(const std::string& case_file, const std::vector<std::string>& more = {}) const {
    std::vector<std::string> args{"status", case_file, "/tsv"};
    args.insert(args.end(), more.begin(), more.end());
    return tsv_rows(ksweep(args).out);
  }
};

// ksweep run in the site's run folder: the fixture of grid's tests.
class GridSite : public SiteTest {
 protected:
  harness::ProcessResult ksweep(const std::vector<std::string>& args) const {
    return harness::run_program(harness::ksweep_exe(), args, site.run);
  }
};

// The rows of a CSV whose fields hold no comma, quote or line end, by
// column name.
inline std::vector<sweep_study::Row> csv_rows(const std::string& text) {
  std::vector<sweep_study::Row> rows;
  std::vector<std::string> header;
  for (std::string line : harness::lines_of(text)) {
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (std::size_t comma; (comma = line.find(',', from)) != std::string::npos; from = comma + 1)
      fields.push_back(line.substr(from, comma - from));
    fields.push_back(line.substr(from));
    if (header.empty()) {
      header = fields;
      continue;
    }
    sweep_study::Row row;
    for (std::size_t i = 0; i < header.size() && i < fields.size(); ++i) row[header[i]] = fields[i];
    rows.push_back(row);
  }
  return rows;
}

}  // namespace sweep_study
