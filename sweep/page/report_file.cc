#include "sweep/page/report_file.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <span>

#include "platform/platform.h"
#include "sweep/answer_table.h"
#include "sweep/file_text.h"
#include "sweep/input_digest.h"
#include "sweep/paths.h"

namespace sweep {

namespace {

// The parts of an absolute path between its separators, the root's (""
// on posix, the drive on Windows) first.
std::vector<std::string> parts_from_root(const std::string& path) {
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

// The URL path of the folder of parts[from] on: each part percent-encoded
// and followed by "/".
std::string folder_url_path(const std::vector<std::string>& parts, std::size_t from) {
  std::string url;
  for (std::size_t i = from; i < parts.size(); ++i) url += url_part(parts[i]) + "/";
  return url;
}

// The URL of folder (absolute) from a page in page_folder (absolute),
// ending in "/": relative where they share a root, else a file URL.
std::string folder_url(const std::string& page_folder, const std::string& folder) {
  const std::vector<std::string> from = parts_from_root(page_folder), to = parts_from_root(folder);
  if (!same_name(from[0], to[0])) {
    // A drive keeps its colon: "file:///C:/...".
    const std::string root = to[0].empty() ? "" : to[0] + "/";
    return "file:///" + root + folder_url_path(to, 1);
  }
  std::size_t common = 1;
  while (common < from.size() && common < to.size() && same_name(from[common], to[common])) ++common;
  std::string url;
  for (std::size_t i = common; i < from.size(); ++i) url += "../";
  return url + folder_url_path(to, common);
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
  const std::string run = in_dir(folder, c.runid);
  const std::vector<std::string> read = files_read(folder, split_words(words_of(file, c)));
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

std::string page_path(const CaseFile& file, const PageSettings& settings) {
  return settings.path.empty() ? in_dir(sweep_folder(file.path), "report.html") : settings.path;
}

namespace {

// Writes the page of the views that give hands over, a block at a time
// (false with the message when they cannot be read), and their CSV.
using ViewSource = std::function<bool(const ViewBlock& take, std::string* err)>;
bool write_page_of(const CaseFile& file, const ViewSource& give, const PageSettings& settings, Tally& tally,
                   std::string* err) {
  const std::string sweep = sweep_folder(file.path);
  const std::string page = page_path(file, settings);
  const std::string csv = csv_path(page);
  std::string page_abs, sweep_abs;
  AsideFile table;
  if (!platform::absolute_path(page, page_abs) || !platform::absolute_path(sweep, sweep_abs) ||
      (settings.path.empty() && !platform::make_directory(sweep)) || !open_aside(csv, table)) {
    *err = "Error: cannot write the page " + page;
    return false;
  }
  const std::string page_folder = without_trailing_separators(page_abs.substr(0, name_start(page_abs)));
  PageStudy study;
  study.columns = table_columns(file);
  study.case_file = file.path;
  study.design = file.design;
  study.refresh = settings.refresh;
  study.out_link = folder_url(page_folder, sweep_abs);
  study.csv_link = url_part(csv.substr(name_start(csv)));
  PageDraft draft =
      page_draft(study, file.cases.size(), [&file](std::size_t i) -> const Case& { return file.cases[i]; });
  // Each view is a row of the CSV, and of the page; the cases not done
  // that the page lists link to their run's files.
  bool written = std::fputs(table_header(study.columns, TableFormat::csv).c_str(), table.file) >= 0;
  const bool read = give(
      [&](std::span<CaseView> views) {
        for (CaseView& view : views) {
          const std::string row = table_row(study.columns, view, TableFormat::csv);
          written = written && std::fwrite(row.data(), 1, row.size(), table.file) == row.size();
          PageRow page_row{std::move(view), {}};
          if (page_row.view.record.outcome != Outcome::done && draft.not_done.size() < kNotDoneRowsUpTo)
            page_row.files = run_file_links(page_folder, file, *page_row.view.c);
          add_page_row(draft, std::move(page_row));
        }
      },
      err);
  if (!read) {
    close_aside(table, false);
    return false;
  }
  tally = draft.tally;
  study.written = platform::time_now();
  if (!close_aside(table, written) || !write_aside(page, page_html(study, draft))) {
    *err = "Error: cannot write the page " + page;
    return false;
  }
  return true;
}

}  // namespace

bool write_page(const CaseFile& file, const ViewSettings& reading, const PageSettings& settings, Tally& tally,
                std::string* err) {
  ViewSettings with_values = reading;
  with_values.values = true;
  return write_page_of(
      file, [&](const ViewBlock& take, std::string* e) { return for_each_case(file, with_values, take, e); }, settings,
      tally, err);
}

bool write_page(const CaseFile& file, std::vector<CaseView> views, const PageSettings& settings, std::string* err) {
  const auto give = [&](const ViewBlock& take, std::string*) {
    for (std::size_t first = 0; first < views.size(); first += kRecordBlock) {
      const std::span<CaseView> block =
          std::span<CaseView>(views).subspan(first, std::min(views.size() - first, kRecordBlock));
      read_case_values(file, block);
      take(block);
    }
    return true;
  };
  Tally tally;
  return write_page_of(file, give, settings, tally, err);
}

bool page_due(const PagePace& pace, double now) { return now >= pace.next; }

void page_written(PagePace& pace, double began, double ended) {
  pace.next = std::max(began + kPageMinSeconds, ended + 10 * (ended - began));
}

}  // namespace sweep
