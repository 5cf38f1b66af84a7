#include "sweep/page/report_file.h"

#include <algorithm>

#include "common/text_compare.h"
#include "platform/platform.h"
#include "sweep/answer_table.h"
#include "sweep/file_text.h"
#include "sweep/input_digest.h"

namespace sweep {

namespace {

// The parts of an absolute path between its separators, the root's (""
// on posix, the drive on Windows) first.
std::vector<std::string> components(const std::string& path) {
  std::vector<std::string> parts(1);
  for (const char c : path) {
    if (is_path_separator(c))
      parts.emplace_back();
    else
      parts.back() += c;
  }
  if (parts.size() > 1 && parts.back().empty()) parts.pop_back();
  return parts;
}

bool same_name(const std::string& a, const std::string& b) {
  return platform::kNamesIgnoreCase ? equal_ignoring_case(a, b) : a == b;
}

// A path as a URL path: each component percent-encoded.
std::string url_path(const std::vector<std::string>& parts, std::size_t from) {
  std::string url;
  for (std::size_t i = from; i < parts.size(); ++i) url += url_part(parts[i]) + "/";
  return url;
}

// The URL of folder (absolute) from a page in page_folder (absolute),
// ending in "/": relative where they share a root, else a file URL.
std::string folder_url(const std::string& page_folder, const std::string& folder) {
  const std::vector<std::string> from = components(page_folder), to = components(folder);
  if (!same_name(from[0], to[0])) {
    // A drive keeps its colon: "file:///C:/...".
    const std::string root = to[0].empty() ? "" : to[0] + "/";
    return "file:///" + root + url_path(to, 1);
  }
  std::size_t common = 1;
  while (common < from.size() && common < to.size() && same_name(from[common], to[common])) ++common;
  std::string url;
  for (std::size_t i = common; i < from.size(); ++i) url += "../";
  return url + url_path(to, common);
}

// The URL of a file (absolute) from a page in page_folder (absolute).
std::string file_url(const std::string& page_folder, const std::string& path) {
  const std::size_t name = name_start(path);
  return folder_url(page_folder, without_trailing_separators(path.substr(0, name))) + url_part(path.substr(name));
}

// Links to the run's own files of a case, those that are there: its log
// (by its working name when the run did not come to its end), report,
// status and input.
NamedValues run_file_links(const std::string& page_folder, const CaseFile& file, const Case& c) {
  const std::string folder = file.folders[c.folder].path;
  const std::string run = folder + platform::kNativeSeparator + c.runid;
  const std::vector<std::string> read = files_read(folder, split_words(c.words));
  const std::string log = platform::file_status_ok(run + ".log") ? run + ".log" : run + ".log2";
  NamedValues links;
  for (const auto& [label, path] : {std::pair<const char*, std::string>{"log", log},
                                    {"rep", run + ".rep"},
                                    {"sta", run + ".sta"},
                                    {"input", read.empty() ? "" : read[0]}})
    if (!path.empty() && platform::file_status_ok(path)) links.emplace_back(label, file_url(page_folder, path));
  return links;
}

// "report.html" -> "report.csv"; a name without an extension gains one.
std::string csv_path(const std::string& page) {
  const std::size_t name = name_start(page), dot = page.rfind('.');
  return (dot != std::string::npos && dot > name ? page.substr(0, dot) : page) + ".csv";
}

}  // namespace

PageRow page_row(const Record& r) {
  PageRow row;
  row.folder = r.folder;
  row.runid = r.runid;
  row.line = r.line;
  row.outcome = r.outcome;
  row.queue = r.queue;
  row.scheduler = r.scheduler;
  row.code = r.code;
  row.run_type = r.run_type;
  row.start = r.start;
  row.wall = r.wall;
  row.host = r.host;
  row.out = r.out;
  row.err = r.err;
  row.why = r.why.empty() && r.outcome == Outcome::not_run ? "not run yet" : r.why;
  row.attempts = int(attempt_count(r));
  return row;
}

std::string page_path(const CaseFile& file, const PageSettings& settings) {
  return settings.path.empty() ? sweep_folder(file.path) + platform::kNativeSeparator + "report.html" : settings.path;
}

bool write_page(const CaseFile& file, std::vector<Record> records, const PageSettings& settings, std::string* err) {
  const std::string sweep = sweep_folder(file.path);
  const std::string page = page_path(file, settings);
  std::string page_abs, sweep_abs;
  if (!platform::absolute_path(page, page_abs) || !platform::absolute_path(sweep, sweep_abs)) {
    *err = "Error: cannot write the page " + page;
    return false;
  }
  const std::string page_folder = without_trailing_separators(page_abs.substr(0, name_start(page_abs)));
  // The records are the file's cases', in its order; each case's values
  // are read once, for its row of the page and of the CSV. The cases not
  // done that the page lists link to their run's files.
  const TableColumns columns = table_columns(file);
  std::size_t not_done = 0;
  std::string table = csv_header(columns);
  std::vector<PageRow> rows;
  rows.reserve(records.size());
  for (std::size_t i = 0; i < records.size() && i < file.cases.size(); ++i) {
    Record& r = records[i];
    const Case& c = file.cases[i];
    rows.push_back(page_row(r));
    const std::vector<std::string> values = case_values(file, c, r);
    table += csv_row(columns, c, r, values);
    PageRow& row = rows.back();
    for (const Parameter& p : c.params) row.parameters.emplace_back(p.name, p.value);
    for (std::size_t v = 0; v < file.values.size(); ++v) row.values.emplace_back(file.values[v].name, values[v]);
    if (r.outcome != Outcome::done && ++not_done <= kNotDoneRowsUpTo) row.files = run_file_links(page_folder, file, c);
    r = Record();
  }
  PageStudy study;
  study.case_file = file.path;
  study.written = platform::time_now();
  study.refresh = settings.refresh;
  study.out_link = folder_url(page_folder, sweep_abs);
  const std::string csv = csv_path(page);
  study.csv_link = url_part(csv.substr(name_start(csv)));
  if ((settings.path.empty() && !platform::make_directory(sweep)) || !write_aside(csv, table) ||
      !write_aside(page, page_html(study, rows))) {
    *err = "Error: cannot write the page " + page;
    return false;
  }
  return true;
}

bool page_due(const PagePace& pace, double now) { return now >= pace.next; }

void page_written(PagePace& pace, double began, double ended) {
  pace.next = std::max(began + kPageMinSeconds, ended + 10 * (ended - began));
}

}  // namespace sweep
