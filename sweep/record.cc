#include "sweep/record.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/platform.h"
#include "sweep/parallel_reads.h"
#include "sweep/stable_hash.h"

namespace {

constexpr const char* kOutcomeNames[kOutcomeCount] = {
    "not run", "done",  "failed",      "no status",   "no result", "refused",
    "busy",    "not started", "fatal", "interrupted", "timed out", "pending", "running", "lost",
};

constexpr const char* kFirstLine = "ksweep record\t1";
constexpr std::size_t kShownRunid = 40;

}  // namespace

std::string escape_value(const std::string& value) {
  std::string out;
  for (const char c : value) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

std::string unescape_value(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const char next = value[++i];
    out += next == 't' ? '\t' : next == 'n' ? '\n' : next == 'r' ? '\r' : next;
  }
  return out;
}

namespace {

void add(std::string& text, const char* key, const std::string& value) {
  text += key;
  text += '\t';
  text += escape_value(value);
  text += '\n';
}

}  // namespace

const char* outcome_name(Outcome outcome) { return kOutcomeNames[int(outcome)]; }

bool outcome_from_name(const std::string& name, Outcome& outcome) {
  for (int i = 0; i < kOutcomeCount; ++i) {
    if (name != kOutcomeNames[i]) continue;
    outcome = Outcome(i);
    return true;
  }
  return false;
}

std::string sweep_folder(const std::string& case_file_path) { return case_file_path + ".sweep"; }

std::string case_key(const std::string& folder_shown, const std::string& runid) {
  std::string key;
  for (const char c : runid.substr(0, kShownRunid)) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '_' || c == '.';
    key += plain ? c : '_';
  }
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(stable_hash(folder_shown + '\n' + runid)));
  return key + "-" + hash;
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
  add(text, "start", std::to_string(r.start));
  char wall[32];
  std::snprintf(wall, sizeof wall, "%.3f", r.wall);
  add(text, "wall", wall);
  add(text, "host", r.host);
  add(text, "out", r.out);
  add(text, "err", r.err);
  if (r.job) add(text, "job", std::to_string(r.job));
  if (!r.digest.empty()) add(text, "digest", r.digest);
  return text;
}

bool parse_record(const std::string& text, Record& r) {
  r = Record{};
  bool has_outcome = false;
  const bool read = for_each_line_after(text, kFirstLine, [&](std::string_view line) {
    const std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return true;
    const std::string_view key = line.substr(0, tab);
    const std::string value = unescape_value(line.substr(tab + 1));
    if (key == "folder") r.folder = value;
    else if (key == "runid") r.runid = value;
    else if (key == "words") r.words = value;
    else if (key == "line") r.line = std::atoi(value.c_str());
    else if (key == "outcome") has_outcome = outcome_from_name(value, r.outcome);
    else if (key == "exit") r.exit_status = value;
    else if (key == "code") r.code = value;
    else if (key == "runtype") r.run_type = value;
    else if (key == "start") r.start = std::atoll(value.c_str());
    else if (key == "wall") r.wall = std::atof(value.c_str());
    else if (key == "host") r.host = value;
    else if (key == "out") r.out = value;
    else if (key == "err") r.err = value;
    else if (key == "job") r.job = std::atoll(value.c_str());
    else if (key == "digest") r.digest = value;
    return true;
  });
  return read && has_outcome;
}

bool write_aside(const std::string& target, const std::string& text) {
  // The name aside is this process's own, on whatever host it runs.
  const std::string aside = target + "." + platform::host_name() + "." + std::to_string(platform::process_id());
  std::FILE* f = std::fopen(aside.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  if (std::fclose(f) != 0 || !written || !platform::rename_replace(aside, target)) {
    std::remove(aside.c_str());
    return false;
  }
  return true;
}

bool write_record(const std::string& dir, const std::string& key, const Record& record) {
  return write_aside(dir + platform::kNativeSeparator + key + ".rec", record_text(record));
}

bool read_record(const std::string& dir, const std::string& key, Record& record) {
  std::string text;
  return platform::read_small_file(dir + platform::kNativeSeparator + key + ".rec", text) &&
         parse_record(text, record);
}

bool record_is_done(const Record& record, const Case& c, const CaseFile& file) {
  return record.outcome == Outcome::done && record.words == c.words && record.runid == c.runid &&
         record.folder == file.folders[c.folder].shown;
}

std::vector<Record> read_case_records(const CaseFile& file) { return read_case_records(file, 0, file.cases.size()); }

std::vector<Record> read_case_records(const CaseFile& file, std::size_t first, std::size_t end) {
  const std::string dir = sweep_folder(file.path);
  std::vector<Record> records(end - first);
  const auto read_some = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      const Case& c = file.cases[first + i];
      Record& r = records[i];
      const std::string& folder = file.folders[c.folder].shown;
      // A record of an earlier line of this case shows the line as it is now.
      if (!read_record(dir, case_key(folder, c.runid), r) || r.runid != c.runid || r.folder != folder) r = Record{};
      if (r.outcome == Outcome::done && !record_is_done(r, c, file)) r.outcome = Outcome::not_run;
      r.folder = folder;
      r.runid = c.runid;
      r.words = c.words;
      r.line = c.line;
    }
  };
  read_in_parallel(records.size(), read_some);
  return records;
}
