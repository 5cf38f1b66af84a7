// Writing a study: its folders, its inputs and its case file.
#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_compare.h"
#include "platform/child.h"
#include "platform/platform.h"
#include "sweep/case_file.h"
#include "sweep/case_file_out.h"
#include "sweep/file_text.h"
#include "sweep/parallel_reads.h"
#include "sweep/paths.h"
#include "sweep/study/case_places.h"
#include "sweep/study/study.h"

namespace sweep {

namespace {

// Writes bytes to path unless it holds them already, aside and renamed into
// place: a study stopped part way leaves no input that a case file names
// empty or half-written. In a folder the study has just made no case file
// names an input until the study's own, written after the last input, so
// there a new input is written in place, with a third of the work on the
// folder. False on failure.
bool write_if_changed(const std::string& path, const std::string& bytes, bool new_folder) {
  if (new_folder) {
    const platform::CreateResult created = platform::create_exclusive(path, bytes);
    if (created != platform::CreateResult::exists) return created == platform::CreateResult::created;
  }
  std::string old;
  if (platform::read_small_file(path, old) && old == bytes) return true;
  return write_aside(path, bytes);
}

// Makes the folder and those above it that are missing. False, the
// platform's last error saying why, when one cannot be made.
bool make_folders(const std::string& folder) {
  if (platform::is_directory(folder)) return true;
  const std::string above = without_trailing_separators(folder.substr(0, name_start(folder)));
  if (!above.empty() && above.size() < folder.size() && !make_folders(above)) return false;
  return platform::make_directory(folder);
}

// The folders first, then the inputs that are new or differ; the others are
// left as they are. The inputs are written on several threads: the time of
// a large study goes into creating one small file after another, which the
// system does for several callers at once, each in a folder of its own
// (the cases of a subfolder follow each other).
bool write_inputs(const Study& study, const Places& places) {
  const auto cannot_make = [](const std::string& folder) {
    std::fprintf(stderr, "Error: cannot make the folder %s: %s\n", folder.c_str(), platform::error_text(platform::last_error()).c_str());
  };
  std::vector<char> made(places.folders.size());  // by this study, and so empty
  for (std::size_t f = 0; f < places.folders.size(); ++f) {
    made[f] = !platform::is_directory(places.folders[f]);
    if (!make_folders(places.folders[f])) {
      cannot_make(places.folders[f]);
      return false;
    }
  }
  std::mutex told;
  bool written = true;
  read_in_parallel(study.count, [&](std::size_t from, std::size_t to) {
    if (platform::noted_interrupt()) return;  // at the next share of cases
    for (std::size_t k = from; k < to; ++k) {
      const StudyCase c = study.case_of(k);
      const std::string folder = case_folder(places, k);
      // A case's own folder is new where the folder it is in is.
      const bool new_folder = made[places.folder_of[k]];
      const bool folder_made = !places.per_case || platform::make_directory(folder);
      const std::string path = input_path(study, places, k);
      if (folder_made && write_if_changed(path, fill_template(study.input, c.values), new_folder)) continue;
      const std::lock_guard<std::mutex> hold(told);
      if (!written) return;  // the first fault alone is told
      written = false;
      if (folder_made) std::fprintf(stderr, "Error: cannot write the input %s\n", path.c_str());
      else cannot_make(folder);
      return;
    }
  }, kCasesPerFolder);
  return written;
}

// The value lines of the case file at path, as they are written there,
// when it exists. Read as a stream: the case file of a million cases is
// not held while its new one is written. False after a message when it
// cannot be read.
bool value_lines_of(const std::string& path, std::vector<std::string>& lines) {
  if (path.empty() || !platform::file_status_ok(path)) return true;
  std::string command, carry;
  std::vector<std::string> words;
  const auto take = [&](std::string_view line) {
    split_case_line(std::string(line), command, words);
    if (equal_ignoring_case(command, "value")) lines.emplace_back(line);
    return true;
  };
  const bool read = platform::read_file_pieces(path, [&](std::string_view piece) {
    carry += piece;
    const std::size_t end = carry.rfind('\n');
    if (end == std::string::npos) return;
    for_each_line(std::string_view(carry).substr(0, end + 1), take);
    carry.erase(0, end + 1);
  });
  if (!read) {
    std::fprintf(stderr, "Error: cannot read the case file %s\n", path.c_str());
    return false;
  }
  for_each_line(carry, take);
  return true;
}

// The case file, as list writes one: the value lines kept, and a param and
// a korva line for each case, after a cd where its folder is not the one
// of the case before. The lines of a window of cases are made on several
// threads (a case's values made again, its words quoted), then written in
// order: a study of a million cases is not held as a million lines.
void write_study_cases(CaseFileOut& out, const Study& study, const Places& places, const std::vector<std::string>& values,
                      const std::vector<std::string>& korva_words) {
  write_value_lines(out, values);
  if (!study.design_line.empty()) write_value_lines(out, {study.design_line});
  constexpr std::size_t kWindow = std::size_t(1) << 16;
  std::vector<std::string> params(std::min(kWindow, study.count)), lines(params.size());
  for (std::size_t from = 0; from < study.count && !platform::noted_interrupt(); from += kWindow) {
    const std::size_t to = std::min(study.count, from + kWindow);
    read_in_parallel(to - from, [&](std::size_t first, std::size_t last) {
      for (std::size_t i = first; i < last; ++i) {
        const std::size_t k = from + i;
        std::vector<std::string> line{input_word(places.runids[k] + study.extension)};
        if (const std::size_t start = study.start_of ? study.start_of(k) : kNoStudyStart; start != kNoStudyStart) {
          line.push_back(places.runids[start]);
          line.push_back(places.runids[k]);
        }
        line.insert(line.end(), korva_words.begin(), korva_words.end());
        lines[i] = join_words(line);
        params[i] = parameters_text(study.case_of(k).params);
      }
    });
    for (std::size_t k = from; k < to; ++k) write_case(out, case_folder(places, k), params[k - from], lines[k - from]);
  }
}

// A case and its start case in different folders: korva would not find the
// start's problem definition. False after the message.
bool check_start_folders(const Study& study, const Places& places) {
  if (!study.start_of) return true;
  for (std::size_t k = 0; k < study.count; ++k) {
    const std::size_t from = study.start_of(k);
    if (from == kNoStudyStart || places.folder_of[from] == places.folder_of[k]) continue;
    std::fprintf(stderr, "Error: %s puts %s and its start case %s in different folders, where korva cannot start one from the other\n",
                 study.into_shown.c_str(), places.runids[k].c_str(), places.runids[from].c_str());
    return false;
  }
  return true;
}

}  // namespace

bool write_study(const StudyArgs& args, const Study& study) {
  Places places;
  std::vector<std::string> values;
  CaseFileOut out;
  std::string err;
  const auto say = [&] {
    if (!err.empty()) std::fprintf(stderr, "%s\n", err.c_str());
    return false;
  };
  // An interrupt stops the study at the next share of cases: the inputs
  // written are whole, and the case file of /out is left as it was, its
  // copy aside removed.
  platform::take_interrupts(false);
  if (!place_cases(study, places) || !check_start_folders(study, places) || !value_lines_of(args.out, values) || !(open_case_file_out(args.out, out, &err) || say()))
    return false;
  if (!study.chain_line.empty()) values.push_back(study.chain_line);
  const bool written = write_inputs(study, places);
  if (written) write_study_cases(out, study, places, values, args.korva_words);
  const bool whole = written && !platform::noted_interrupt();
  return (close_case_file_out(out, whole, &err) || say()) && whole;
}

}  // namespace sweep
