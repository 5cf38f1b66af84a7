#include "sweep/disk_recorder.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "platform/platform.h"
#include "sweep/chain_steps.h"
#include "sweep/file_text.h"
#include "sweep/input_digest.h"
#include "sweep/paths.h"
#include "sweep/template.h"
#include "sweep/why.h"
#include "xeq/child_args.h"
#include "xeq/command_line.h"

namespace sweep {

namespace {

// The way back from a folder of the cases to the case file's own, for a cd
// line after it: up as many folders as it lies below, else the case file's
// folder itself (found from its path: a task's share holds only the
// folders of its cases).
std::string back_to_base(const CaseFile& file, const CaseFolder& folder) {
  if (std::string absolute; platform::is_absolute_path(folder.shown) && platform::absolute_path(file.path, absolute))
    return without_trailing_separators(absolute.substr(0, name_start(absolute)));
  std::string back = "..";
  for (const char c : folder.shown)
    if (c == '/' || c == '\\') back += "/..";
  return back;
}

// True when the words send korva's standard output to the run's log (/log
// or /batch among its options): its output is then empty but in the rarest
// case.
bool prints_to_log(const std::vector<std::string>& words) {
  static const RunOptions options = make_run_options();
  bool option_seen = false;
  for (std::size_t i = 1; i < words.size(); ++i) {
    option_seen = option_seen || (!words[i].empty() && words[i][0] == '/');
    const int id = option_seen ? matching_option(options, words[i]) : -1;
    if (id == OPT_LOG || id == OPT_BATCH) return true;
  }
  return false;
}

// Files of this process's own in the sweep folder that one of korva's
// streams goes to, case after case: only a case whose korva wrote to it
// gives it its name, and an empty one serves the next case. On a file
// system without a journal every file removed slows the making of others
// for half a minute.
class SpareFiles {
 public:
  SpareFiles(std::string dir, const char* stream) : dir_(std::move(dir)), stream_(stream) {}
  ~SpareFiles() {
    for (const std::string& path : spare_) std::remove(path.c_str());
    for (const auto& [key, path] : taken_) std::remove(path.c_str());
  }

  std::string take(const std::string& key) {
    std::string path;
    if (spare_.empty()) {
      static const std::string own = "." + platform::host_name() + "." + std::to_string(platform::process_id());
      path = dir_ + platform::kNativeSeparator + stream_ + own + "." + std::to_string(made_++);
    } else {
      path = std::move(spare_.back());
      spare_.pop_back();
    }
    taken_[key] = path;
    return path;
  }

  // The case's file named (its .out or .err) from what its attempt wrote,
  // or none; false when it surely has none. A file serves again only after
  // a korva that ended by itself, having waited for its engine: one that
  // was stopped may have left a process that writes on.
  bool give(const std::string& key, const std::string& named, const CaseEnd& korva) {
    const auto at = taken_.find(key);
    if (at == taken_.end()) return true;  // not one of these: as it is
    const std::string path = std::move(at->second);
    taken_.erase(at);
    const platform::FileStamp written = platform::file_stamp(path);
    if (written.exists && written.size > 0) {
      if (platform::rename_replace(path, named)) return true;
      std::remove(path.c_str());
    } else if (written.exists && korva.started && !korva.interrupted && !korva.timed_out) {
      spare_.push_back(path);
    } else if (written.exists) {
      std::remove(path.c_str());
    }
    // An earlier attempt's is not this one's.
    if (platform::file_status_ok(named)) std::remove(named.c_str());
    return false;
  }

 private:
  std::string dir_;
  const char* stream_;
  std::map<std::string, std::string> taken_;  // by the key of the case running
  std::vector<std::string> spare_;            // empty, for the next cases
  unsigned long long made_ = 0;
};

class DiskRecorder : public CaseRecorder {
 public:
  DiskRecorder(const CaseFile& file, const std::string& sweep_dir, long long job)
      : file_(file), dir_(sweep_dir), job_(job), outputs_(sweep_dir, "output"), errors_(sweep_dir, "error") {}

  bool start(const Case& c, AttemptStart& start) override {
    const std::string key = case_key(file_, c);
    start.words = split_words(words_of(file_, c));
    start.folder = file_.folders[c.folder].path;
    start.digest = input_digest(start.folder, start.words);
    // Output that korva sends to its log leaves its file empty: a file of
    // this process's own then serves case after case.
    start.out = prints_to_log(start.words) ? outputs_.take(key) : in_sweep_folder(case_file_name(key, ".out"));
    start.err = errors_.take(key);
    return platform::make_directory(in_sweep_folder(case_subfolder(key)));
  }

  Record end(const Case& c, const AttemptEnd& end) override {
    const std::string key = case_key(file_, c);
    const std::string err = in_sweep_folder(case_file_name(key, ".err"));
    const bool has_out = outputs_.give(key, in_sweep_folder(case_file_name(key, ".out")), end.korva);
    const bool has_err = errors_.give(key, err, end.korva);
    const std::string err_text =
        has_err && end.korva.started ? head_and_tail(err, kErrHeadAndTail, kErrHeadAndTail) : "";
    const Classified left = classify_case(file_.folders[c.folder].path, c.runid, end.korva);
    Record record = attempt_record(file_, c, end, left, err_text, job_);
    for (auto [has, field] : {std::pair{has_out, &record.out}, std::pair{has_err, &record.err}}) {
      if (has) drop_if_empty(dir_, *field);
      else field->clear();
    }
    return record;
  }

  bool write(const Case& c, const Record& record) override {
    return write_record(dir_, case_key(file_, c), record);
  }

  bool add(AddedCase& added) override {
    Case& c = added.c;
    std::string text, err;
    Template input;
    if (!platform::read_small_file(file_.chain.template_path, text) || !parse_template(text, input, &err)) return false;
    std::map<std::string, std::string> values;
    for (const Parameter& p : parameters_of(c.params)) values[p.name] = p.value;
    const CaseFolder& folder = file_.folders[c.folder];
    if (!write_aside(in_dir(folder.path, added_input_name(file_.chain, c.runid)), fill_template(input, values)))
      return false;
    // A case a block of its own, from the case file's folder and back, so
    // that the blocks of several writers stand in any order. The tasks of
    // a submission append at once, from several hosts: each in turn holds
    // the file's lock while it reads the lines so far and appends after
    // them, so that blocks neither mix nor share line numbers.
    const int fd = platform::file_open(added_cases_file(file_.path), platform::OpenMode::read_write_create);
    if (fd < 0) return false;
    std::string lines;
    char piece[65536];
    long long got = 0;
    bool written = platform::file_lock(fd);
    while (written && (got = platform::file_read(fd, piece, sizeof piece)) > 0) lines.append(piece, std::size_t(got));
    written = written && got == 0;
    // A last line that someone left without its end is ended first.
    std::string block = !lines.empty() && lines.back() != '\n' ? "\n" : "";
    c.line = int(std::count(lines.begin(), lines.end(), '\n')) + int(block.size()) + (folder.shown == "." ? 2 : 3);
    if (folder.shown != ".") block += "cd " + quote_argument(folder.shown) + "\n";
    block += "param " + c.params + "\nkorva " + added.words + "\n";
    if (folder.shown != ".") block += "cd " + quote_argument(back_to_base(file_, folder)) + "\n";
    written = written && platform::file_seek(fd, 0, SEEK_END) >= 0 &&
              platform::file_write(fd, block.data(), block.size()) == static_cast<long long>(block.size());
    platform::file_close(fd);
    return written;
  }

 private:
  std::string in_sweep_folder(const std::string& name) const { return dir_ + platform::kNativeSeparator + name; }

  const CaseFile& file_;
  std::string dir_;
  long long job_;
  SpareFiles outputs_, errors_;  // for korva's standard output and error
};

}  // namespace

std::unique_ptr<CaseRecorder> disk_recorder(const CaseFile& file, const std::string& sweep_dir, long long job) {
  return std::make_unique<DiskRecorder>(file, sweep_dir, job);
}

}  // namespace sweep
