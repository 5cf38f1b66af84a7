/*
 * Writes and reads back the two tab-separated files of a submission: the share, which lists the
 * cases for the tasks, and the job file, which names the share and keeps what is known of the job.
 * Writer and parser of each must agree on the first line and on the fields. They treat the unknown
 * differently: parse_share refuses a line it cannot place, while parse_job passes over it. The
 * claims folder and the stop files take their names from the share file, so whoever has its path
 * can find them.
 */
#include "sweep/cluster/job_files.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/platform.h"
#include "sweep/file_text.h"
#include "sweep/paths.h"
#include "sweep/start_cases.h"

namespace sweep {

namespace {

// Changing either first line makes the parsers refuse files already written, those of jobs still
// queued included.
constexpr const char* kShareFirstLine = "ksweep share\t1";
constexpr const char* kJobFirstLine = "ksweep job\t1";

// The tab-separated fields of each line after the first, which must be
// first_line; false otherwise.
template <typename Take>
bool for_each_line(const std::string& text, const char* first_line, Take take) {
  // The line is split before its values are unescaped, so a tab that unescaping brings back cannot
  // end a field. A line with 3 tabs gives 4 fields, and an empty one gives a single empty field.
  return for_each_line_after(text, first_line, [&](std::string_view line) {
    std::vector<std::string> fields;
    for (std::size_t tab; (tab = line.find('\t')) != std::string_view::npos; line.remove_prefix(tab + 1))
      fields.push_back(unescape_value(line.substr(0, tab)));
    fields.push_back(unescape_value(line));
    return take(fields);
  });
}

}  // namespace

std::string jobs_folder(const std::string& sweep_dir) { return in_dir(sweep_dir, "jobs"); }

namespace {

// The first word of the lines of a share file that are not its cases.
constexpr const char* kChainWord = "chain";
constexpr const char* kChainedWord = "start";  // a case of a chain, not submitted

// Decides the layout of a share: when true it has a chain line and 6 fields a case, else 4. Writer
// and parser both ask it, so a change here changes the format.
bool goes_on_past_failures(const ChainRule& rule) { return rule.nearest || rule.halve > 0; }

}  // namespace

std::string share_text(const CaseFile& file, const std::vector<std::size_t>& cases) {
  const bool chained = goes_on_past_failures(file.chain);
  std::string text = std::string(kShareFirstLine) + "\n";
  if (chained)
    text += std::string(kChainWord) + "\t" + escape_value(file.chain.name) + "\t" + (file.chain.nearest ? "1" : "0") +
            "\t" + std::to_string(file.chain.halve) + "\t" + escape_value(file.chain.template_path) + "\n";
  // Writes the fields that parse_share takes by position: line, folder path, shown folder and
  // words, then for a chained share the params and the added flag.
  const auto line_of = [&](std::size_t i) {
    const Case& c = file.cases[i];
    const CaseFolder& folder = file.folders[c.folder];
    text += std::to_string(c.line) + "\t" + escape_value(folder.path) + "\t" + escape_value(folder.shown) + "\t" +
            escape_value(words_of(file, c));
    if (chained) text += "\t" + escape_value(c.params) + (c.added ? "\t1" : "\t0");
    text += "\n";
  };
  // This order is the numbering the tasks work with: their blocks and the indexes they claim count
  // these lines from 0.
  for (const std::size_t i : cases) line_of(i);
  if (chained)
    for (const std::size_t i : chain_fellows(file, cases)) {
      text += std::string(kChainedWord) + "\t";
      line_of(i);
    }
  return text;
}

// Rebuilds a case file from the text of share_text. Fellows, the cases of a chain that were not
// submitted, are gathered apart and appended only when the caller passes submitted. On false,
// share may be partly filled.
bool parse_share(const std::string& text, const std::string& case_file_path, CaseFile& share, std::size_t* submitted) {
  share = CaseFile{};
  share.path = case_file_path;
  std::unordered_map<std::string, std::size_t> folder_index;
  std::vector<Case> fellows;
  std::vector<std::string> starts, fellow_starts;  // each case's old runid
  bool chained = false;
  const bool read = for_each_line(text, kShareFirstLine, [&](const std::vector<std::string>& f) {
    // The chain line comes before the cases.
    if (f.size() == 5 && f[0] == kChainWord && !chained && share.cases.empty()) {
      ChainRule& rule = share.chain;
      rule.name = f[1];
      rule.nearest = f[2] == "1";
      rule.halve = std::atoi(f[3].c_str());
      rule.template_path = f[4];
      // atoi alone would read "4x" as 4, so the field must also be one or two digits, and within
      // kMostHalvings. A chain line that sets neither rule is refused, since share_text writes
      // none then.
      chained = (rule.nearest || f[2] == "0") && !f[3].empty() && f[3].size() <= 2 &&
                f[3].find_first_not_of("0123456789") == std::string::npos && rule.halve <= kMostHalvings &&
                goes_on_past_failures(rule);
      return chained;
    }
    // A case's fields, after the word of a chain's case not submitted.
    const bool fellow = !f.empty() && f[0] == kChainedWord;
    const std::size_t o = fellow ? 1 : 0;
    // That is 4 fields for a plain case, 6 for a chained one and 7 for a fellow, whose leading
    // word shifts the others by one. A fellow in a share without a chain line is refused.
    if (f.size() != o + (chained ? 6u : 4u) || (fellow && !chained)) return false;
    Case c;
    c.line = std::atoi(f[o].c_str());
    // emplace keeps the index of a path seen before, so folders a, b, a give 0, 1, 0 and folders
    // holds each path once, with the shown name of its first line.
    const auto [at, added] = folder_index.emplace(f[o + 1], share.folders.size());
    if (added) share.folders.push_back(CaseFolder{f[o + 1], f[o + 2]});
    c.folder = at->second;
    // The words are kept as one text, as the records keep them.
    if (!set_words(share, c, f[o + 3])) return false;
    const std::vector<std::string> words = split_words(f[o + 3]);
    // The share holds no runid; it is worked out again from the words.
    c.runid = runid_of_words(words);
    (fellow ? fellow_starts : starts).push_back(start_runid_of_words(words));
    if (chained) {
      c.params = f[o + 4];
      c.added = f[o + 5] == "1";
    }
    (fellow ? fellows : share.cases).push_back(std::move(c));
    return true;
  });
  if (!read) return false;
  // A start case of the share runs in it first; one that is not (done
  // before) is none of its, unless the cases of its chains are wanted.
  if (submitted) {
    *submitted = share.cases.size();
    // Appended after the count is taken, so indexes below it are the submitted cases: with 3
    // submitted and 2 fellows, the fellows stand at 3 and 4. starts grows in the same order, as
    // its entries pair with share.cases by index.
    for (Case& c : fellows) share.cases.push_back(std::move(c));
    starts.insert(starts.end(), fellow_starts.begin(), fellow_starts.end());
  }
  // Dropped after the call: a start case missing from the share is no error here.
  std::vector<std::pair<int, std::string>> not_in_share;
  link_start_cases(share, starts, not_in_share);
  return true;
}

namespace {

// "1000-42.share" gives "1000-42"; a name without ".share" comes back whole.
std::string share_stem(const std::string& share_file) { return share_file.substr(0, share_file.rfind(".share")); }

}  // namespace

std::string claims_folder(const std::string& share_file) { return share_stem(share_file) + ".claims"; }

// One file for each task, such as 1000-42.stop-3, so tasks of an array do not overwrite each
// other's reason.
std::string task_stop_file(const std::string& share_file, std::size_t task) {
  return share_stem(share_file) + ".stop-" + std::to_string(task);
}

// The claimed and cancelled lines are written only when set.
std::string job_text(const SubmittedJob& job) {
  return std::string(kJobFirstLine) + "\n" + "job\t" + std::to_string(job.id) + "\n" + "tasks\t" +
         std::to_string(job.tasks) + "\n" + "submitted\t" + std::to_string(job.submitted) + "\n" + "share\t" +
         escape_value(job.share) + "\n" + (job.claimed ? "claimed\t1\n" : "") + "scheduler\t" +
         escape_value(job.scheduler) + "\n" + (job.cancelled ? "cancelled\t1\n" : "");
}

bool parse_job(const std::string& text, SubmittedJob& job) {
  job = SubmittedJob{};
  const bool ok = for_each_line(text, kJobFirstLine, [&](const std::vector<std::string>& f) {
    if (f.size() != 2) return true;  // a later version's line
    if (f[0] == "job") job.id = std::atoll(f[1].c_str());
    else if (f[0] == "tasks") job.tasks = std::size_t(std::atoll(f[1].c_str()));
    else if (f[0] == "submitted") job.submitted = std::atoll(f[1].c_str());
    else if (f[0] == "share") job.share = f[1];
    else if (f[0] == "claimed") job.claimed = f[1] == "1";
    else if (f[0] == "scheduler") job.scheduler = f[1];
    else if (f[0] == "cancelled") job.cancelled = f[1] == "1";
    return true;
  });
  // atoll gives 0 for text without a number, so a missing or unreadable id or task count is
  // refused here. The other fields may be missing.
  return ok && job.id > 0 && job.tasks > 0 && !job.share.empty();
}

bool write_job(const std::string& sweep_dir, const SubmittedJob& job) {
  // Named by the id, so writing a job again, as a cancel does, replaces its earlier file.
  return write_aside(in_dir(jobs_folder(sweep_dir), std::to_string(job.id) + ".job"), job_text(job));
}

std::vector<SubmittedJob> read_jobs(const std::string& sweep_dir) {
  const std::string dir = jobs_folder(sweep_dir);
  std::vector<std::string> names;
  std::vector<SubmittedJob> jobs;
  // A sweep with no jobs folder yet reads as one with no jobs.
  if (!platform::list_directory(dir, names)) return jobs;
  for (const std::string& name : names) {
    // At least one character must stand before ".job"; the size test also keeps the subtraction
    // from wrapping on short names.
    if (name.size() < 5 || name.compare(name.size() - 4, 4, ".job") != 0) continue;
    std::string text;
    SubmittedJob job;
    // A job file that cannot be read or parsed is left out, and the others still count.
    if (platform::read_small_file(in_dir(dir, name), text) && parse_job(text, job))
      jobs.push_back(job);
  }
  std::sort(jobs.begin(), jobs.end(), [](const SubmittedJob& a, const SubmittedJob& b) {
    // Oldest submission first, the id deciding between equal times, so the result does not depend
    // on the order of the directory listing.
    return std::pair(a.submitted, a.id) < std::pair(b.submitted, b.id);
  });
  return jobs;
}

}  // namespace sweep
