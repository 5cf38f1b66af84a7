#include "sweep/current_record.h"

#include <string>
#include <vector>

#include "sweep/input_digest.h"
#include "sweep/paths.h"

namespace sweep {

namespace {

// "the input t_001.inp changed since it ran", "the inputs a.inp and p.dat
// ...", or empty for none.
std::string changed_text(const std::vector<std::string>& names) {
  if (names.empty()) return "";
  std::string text = names.size() == 1 ? "the input " : "the inputs ";
  for (std::size_t i = 0; i < names.size(); ++i)
    text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  return text + " changed since it ran";
}

}  // namespace

void judge_record(const CaseFile& file, const Case& c, Record& record) {
  Record now = case_record(file, c);
  if (record.outcome != Outcome::not_run && record.words != now.words)
    now.why = "its words changed since it ran";
  else if (record.outcome != Outcome::not_run && !record.digest.empty())
    now.why = changed_text(changed_inputs(file.folders[c.folder].path, split_words(now.words), record.digest));
  if (!now.why.empty()) {
    now.outcome = Outcome::changed;
    record = std::move(now);
    return;
  }
  // A record of an earlier line of this case shows the line as it is now.
  record.folder = std::move(now.folder);
  record.runid = std::move(now.runid);
  record.words = std::move(now.words);
  record.line = now.line;
}

void judge_found_record(const CaseFile& file, const Case& c, bool found, const std::string& not_reached,
                        Record& record) {
  if (!found || !same_name(record.runid, c.runid) || !same_name(record.folder, file.folders[c.folder].shown)) {
    record = Record{};
    record.why = not_reached;
  }
  judge_record(file, c, record);
}

}  // namespace sweep
