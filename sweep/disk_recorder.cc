#include "sweep/disk_recorder.h"

#include "platform/platform.h"
#include "sweep/input_digest.h"
#include "sweep/why.h"

namespace sweep {

namespace {

class DiskRecorder : public CaseRecorder {
 public:
  DiskRecorder(const CaseFile& file, const std::string& sweep_dir, long long job)
      : file_(file), dir_(sweep_dir), job_(job) {}

  bool start(const Case& c, AttemptStart& start) override {
    const std::string key = case_key(file_, c);
    start.words = split_words(c.words);
    start.folder = file_.folders[c.folder].path;
    start.digest = input_digest(start.folder, start.words);
    start.out = in_sweep_folder(case_file_name(key, ".out"));
    start.err = in_sweep_folder(case_file_name(key, ".err"));
    return platform::make_directory(in_sweep_folder(case_subfolder(key)));
  }

  Record end(const Case& c, const AttemptEnd& end) override {
    const std::string err = in_sweep_folder(case_file_name(case_key(file_, c), ".err"));
    const std::string err_text = end.korva.started ? head_and_tail(err, kErrHeadAndTail, kErrHeadAndTail) : "";
    const Classified left = classify_case(file_.folders[c.folder].path, c.runid, end.korva);
    Record record = attempt_record(file_, c, end, left, err_text, job_);
    drop_if_empty(dir_, record.out);
    drop_if_empty(dir_, record.err);
    return record;
  }

  bool write(const Case& c, const Record& record) override {
    return write_record(dir_, case_key(file_, c), record);
  }

 private:
  std::string in_sweep_folder(const std::string& name) const { return dir_ + platform::kNativeSeparator + name; }

  const CaseFile& file_;
  std::string dir_;
  long long job_;
};

}  // namespace

std::unique_ptr<CaseRecorder> disk_recorder(const CaseFile& file, const std::string& sweep_dir, long long job) {
  return std::make_unique<DiskRecorder>(file, sweep_dir, job);
}

}  // namespace sweep
