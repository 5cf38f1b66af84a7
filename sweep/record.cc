/*
 * Keeps the outcome of each case as a small text file: builds the record, names its file by a
 * hashed key, writes it and reads it back. A file's path comes from case_key through
 * case_subfolder and case_file_name, so writer and reader must derive the key alike. write_record
 * and read_record work on one key; read_records takes a range of cases on several threads and
 * hands each result, found or not, to judge_found_record. What those threads share is gathered
 * beforehand by sweep_records.
 */
#include "sweep/record.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "common/text_compare.h"
#include "platform/platform.h"
#include "sweep/current_record.h"
#include "sweep/file_text.h"
#include "sweep/parallel_reads.h"
#include "sweep/paths.h"
#include "sweep/stable_hash.h"
#include "sweep/sweep_stop.h"

namespace sweep {

namespace {

// Written by record_text and asked for by parse_record: with another text here, the records
// already on disk no longer read.
constexpr const char* kFirstLine = "ksweep record\t1";
constexpr std::size_t kShownRunid = 40;

void add(std::string& text, const char* key, const std::string& value) {
  text += key;
  text += '\t';
  text += escape_value(value);
  text += '\n';
}

std::string lowered(std::string text) {
  for (char& c : text) c = ascii_lower(c);
  return text;
}

// The key with the hash of the names as given, or of their lower case: on
// Windows one folder and runid in any letter case are one case.
std::string key_of(const std::string& folder_shown, const std::string& runid, bool fold_case) {
  // The hash takes the whole names, as the readable part is cut and altered: "r 1" and "r_1" both
  // show as r_1. The newline keeps folder "a b" with runid "c" apart from "a" with "b c".
  const std::string hashed = folder_shown + '\n' + runid;
  std::string key;
  for (const char c : runid.substr(0, kShownRunid)) {
    // Compared by range rather than with isalnum, so that the locale has no say. Each byte of a
    // non-ASCII letter becomes an underscore of its own.
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '.';
    key += plain ? c : '_';
  }
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx",
                static_cast<unsigned long long>(stable_hash(fold_case ? lowered(hashed) : hashed)));
  return key + "-" + hash;
}

}  // namespace


std::string sweep_folder(const std::string& case_file_path) { return case_file_path + ".sweep"; }

std::string case_key(const std::string& folder_shown, const std::string& runid) {
  return key_of(folder_shown, runid, platform::kNamesIgnoreCase);
}

std::string case_key_as_given(const std::string& folder_shown, const std::string& runid) {
  return key_of(folder_shown, runid, false);
}

std::string case_subfolder(const std::string& key) {
  // The key ends in the hash's hex digits: its last three, within the count.
  const std::string digits = key.size() >= 3 ? key.substr(key.size() - 3) : key;
  char name[8];
  // Three hex digits reach 4095, so they are taken modulo 1024: 9f3 is 2547, less 2048 is 499,
  // named 1f3. Another rule or count here would look for existing files in the wrong subfolder.
  std::snprintf(name, sizeof name, "%03lx", std::strtoul(digits.c_str(), nullptr, 16) % kCaseSubfolders);
  return name;
}

std::string case_file_name(const std::string& key, const char* suffix) {
  return in_dir(case_subfolder(key), key + suffix);
}

void drop_if_empty(const std::string& dir, std::string& field) {
  if (field.empty()) return;
  const std::string path = in_dir(dir, field);
  const platform::FileStamp stamp = platform::file_stamp(path);
  // A missing file and an empty one end alike: there is nothing to keep, and the field is cleared.
  if (stamp.exists && stamp.size > 0) return;
  std::remove(path.c_str());
  field.clear();
}

std::string case_key(const CaseFile& file, const Case& c) { return case_key(file.folders[c.folder].shown, c.runid); }

Record case_record(const CaseFile& file, const Case& c) {
  Record r;
  r.folder = file.folders[c.folder].shown;
  r.runid = c.runid;
  r.words = words_of(file, c);
  r.line = c.line;
  return r;
}

std::string seconds_text(double seconds) {
  char text[320];  // the longest double in %.3f, so that a record reads back as written
  std::snprintf(text, sizeof text, "%.3f", seconds);
  return text;
}

Record ended_record(const CaseFile& file, const Case& c, const Classified& outcome, double start, double wall,
                    long long job) {
  Record r = case_record(file, c);
  const std::string key = case_key(file, c);
  r.outcome = outcome.outcome;
  r.exit_status = outcome.exit_status;
  r.code = outcome.code;
  r.run_type = outcome.run_type;
  // The end to the millisecond, not the wall: the next case of a slot,
  // which starts as this one ends, never seems to begin before that end.
  r.start = std::round(start * 1000) / 1000;
  // The wall is the rounded end less the rounded start. A start of 0.0006 and a wall of 0.1006 end
  // at 0.1012, kept as 0.101; less the start, kept as 0.001, that gives 0.100, where the wall
  // rounded alone would be 0.101.
  r.wall = std::round((start + wall) * 1000) / 1000 - r.start;
  // Asked once: a sweep records a host for every case.
  static const std::string host = platform::host_name();
  r.host = host;
  // Names only, set whether or not the files exist; drop_if_empty clears those that hold nothing.
  r.out = case_file_name(key, ".out");
  r.err = case_file_name(key, ".err");
  r.job = job;
  return r;
}

std::string record_text(const Record& r) {
  std::string text = std::string(kFirstLine) + "\n";
  add(text, "folder", r.folder);
  add(text, "runid", r.runid);
  add(text, "words", r.words);
  add(text, "line", std::to_string(r.line));
  add(text, "outcome", outcome_name(r.outcome));
  add(text, "exit", r.exit_status);
  add(text, "code", r.code);
  add(text, "runtype", r.run_type);
  add(text, "start", seconds_text(r.start));
  add(text, "wall", seconds_text(r.wall));
  add(text, "host", r.host);
  add(text, "out", r.out);
  add(text, "err", r.err);
  // From here on a key is left out when its field is unset. parse_record then leaves the default,
  // so the record reads back the same.
  if (r.job) add(text, "job", std::to_string(r.job));
  if (!r.digest.empty()) add(text, "digest", r.digest);
  if (!r.from.empty()) add(text, "from", r.from);
  if (!r.why.empty()) add(text, "why", r.why);
  // One line per attempt: its start, outcome and why, tab-separated.
  for (const Attempt& a : r.attempts)
    add(text, "attempt", seconds_text(a.start) + '\t' + outcome_name(a.outcome) + '\t' + a.why);
  return text;
}

bool parse_record(const std::string& text, Record& r) {
  // Cleared first, so that nothing of an earlier read into the same record stays, such as a failed
  // try at another path.
  r = Record{};
  bool has_outcome = false;
  const bool read = for_each_line_after(text, kFirstLine, [&](std::string_view line) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return true;
    const std::string_view key = line.substr(0, tab);
    // Split at the first tab before unescaping: tabs within a value are written escaped, so this
    // one ends the key.
    const std::string value = unescape_value(line.substr(tab + 1));
    if (key == "folder") r.folder = value;
    else if (key == "runid") r.runid = value;
    else if (key == "words") r.words = value;
    else if (key == "line") r.line = std::atoi(value.c_str());
    else if (key == "outcome") has_outcome = outcome_from_name(value, r.outcome);
    else if (key == "exit") r.exit_status = value;
    else if (key == "code") r.code = value;
    else if (key == "runtype") r.run_type = recorded_run_type(value);
    else if (key == "start") r.start = std::atof(value.c_str());
    else if (key == "wall") r.wall = std::atof(value.c_str());
    else if (key == "host") r.host = value;
    else if (key == "out") r.out = value;
    else if (key == "err") r.err = value;
    else if (key == "job") r.job = std::atoll(value.c_str());
    else if (key == "digest") r.digest = value;
    else if (key == "from") r.from = value;
    else if (key == "why") r.why = value;
    else if (key == "attempt") {
      Attempt a;
      // The value is unescaped by now, so its first two tabs part start, outcome and why; further
      // tabs belong to why. An attempt with fewer tabs or an unknown outcome is dropped and the
      // rest of the record still read.
      const std::size_t t1 = value.find('\t'), t2 = t1 == std::string::npos ? t1 : value.find('\t', t1 + 1);
      if (t2 == std::string::npos || !outcome_from_name(value.substr(t1 + 1, t2 - t1 - 1), a.outcome)) return true;
      // atof stops at the first tab, so the start need not be cut out.
      a.start = std::atof(value.c_str());
      a.why = value.substr(t2 + 1);
      r.attempts.push_back(std::move(a));
    }
    return true;
  });
  // The outcome is the one key a record must have; others that are missing keep their defaults. Of
  // several outcome lines the last decides.
  return read && has_outcome;
}

bool records_writable(const std::string& dir, std::string* err) {
  // Host and process id keep processes that probe one shared folder at the same time from removing
  // each other's file.
  const std::string probe =
      in_dir(dir, "probe." + platform::host_name() + "." + std::to_string(platform::process_id()));
  std::FILE* f = std::fopen(probe.c_str(), "wb");
  if (!f) {
    *err = "Error: cannot write records in the sweep folder " + dir + ": " + platform::error_text(platform::last_error());
    return false;
  }
  std::fclose(f);
  std::remove(probe.c_str());
  return true;
}

bool make_sweep_folder(const std::string& dir, std::string* err) {
  if (platform::make_directory(dir)) return records_writable(dir, err);
  *err = "Error: cannot make the sweep folder " + dir + ": " + platform::error_text(platform::last_error());
  return false;
}

bool write_record(const std::string& dir, const std::string& key, const Record& record) {
  // Called for each record, so make_directory has to succeed for a subfolder already there: 20000
  // cases share at most 1024.
  return platform::make_directory(in_dir(dir, case_subfolder(key))) &&
         write_aside(in_dir(dir, case_file_name(key, ".rec")), record_text(record));
}

namespace {

bool read_record_file(const std::string& path, Record& record) {
  std::string text;
  return platform::read_small_file(path, text) && parse_record(text, record);
}

// The record in its subfolder, else (when flat) the one of the older layout
// in the sweep folder itself.
bool read_record_of(const std::string& dir, const std::string& key, bool flat, Record& record) {
  // The subfolder comes first, since write_record writes only there and leaves a flat record in
  // place: the newer one must win. With flat false, a case without a record costs no second look.
  return read_record_file(in_dir(dir, case_file_name(key, ".rec")), record) ||
         (flat && read_record_file(in_dir(dir, key + ".rec"), record));
}

}  // namespace

bool read_record(const std::string& dir, const std::string& key, Record& record) {
  // A single read does not list the folder to learn its layout; it just tries both places.
  return read_record_of(dir, key, true, record);
}

namespace {

// A sweep folder of the older layout holds records of its own: only then is
// a record that is not in its subfolder looked for there.
bool has_flat_records(const std::string& dir) {
  std::vector<std::string> names;
  platform::list_directory(dir, names);
  return std::any_of(names.begin(), names.end(), [](const std::string& name) {
    // The length check comes first because size() - 4 would wrap round for a shorter name. A bare
    // ".rec" has no key and does not count.
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".rec") == 0;
  });
}

}  // namespace

SweepRecords sweep_records(const CaseFile& file) {
  SweepRecords sweep;
  sweep.dir = sweep_folder(file.path);
  sweep.flat = has_flat_records(sweep.dir);
  sweep.not_reached = not_reached_why(file);
  return sweep;
}

void read_records(const CaseFile& file, const SweepRecords& sweep, std::size_t first, std::size_t count,
                  const RecordSlot& slot) {
  // Runs on several threads: everything here keeps its own buffers.
  const auto read_some = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      // i counts within the range asked for, so the case is at first + i but the record at
      // slot(i): with first 16384, i = 0 is case 16384 in slot 0.
      const Case& c = file.cases[first + i];
      // slot is called from several threads at once and must give a different record for each i.
      Record& r = slot(i);
      const std::string& folder = file.folders[c.folder].shown;
      // Where names ignore case up to four files are tried: both layouts under the folded key,
      // then both under the key as given, so that a record under the present key wins.
      const bool found = read_record_of(sweep.dir, case_key(file, c), sweep.flat, r) ||
                         (platform::kNamesIgnoreCase &&
                          read_record_of(sweep.dir, case_key_as_given(folder, c.runid), sweep.flat, r));
      // A failed read can leave r partly filled, so found has to be passed along with it.
      judge_found_record(file, c, found, sweep.not_reached, r);
    }
  };
  read_in_parallel(count, read_some);
}

std::vector<Record> read_case_records(const CaseFile& file) {
  std::vector<Record> records(file.cases.size());
  // The vector has its full size before the threads start: it never grows, so the references
  // handed out stay valid.
  read_records(file, sweep_records(file), 0, records.size(), [&](std::size_t i) -> Record& { return records[i]; });
  return records;
}

}  // namespace sweep
