// Writing a study: its folders, its inputs and its case file.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_compare.h"
#include "platform/platform.h"
#include "sweep/case_file.h"
#include "sweep/case_file_out.h"
#include "sweep/file_text.h"
#include "sweep/paths.h"
#include "sweep/study/case_places.h"
#include "sweep/study/study.h"

namespace sweep {

namespace {

// Writes bytes to path unless it holds them already, aside and renamed into
// place: a study stopped part way leaves no input empty or half-written.
// False on failure.
bool write_if_changed(const std::string& path, const std::string& bytes) {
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
// left as they are.
bool write_inputs(const Study& study, const Places& places) {
  for (const std::string& folder : places.folders)
    if (!make_folders(folder)) {
      std::fprintf(stderr, "Error: cannot make the folder %s: %s\n", folder.c_str(), platform::error_text(platform::last_error()).c_str());
      return false;
    }
  for (std::size_t k = 0; k < study.count; ++k) {
    const std::string path = input_path(study, places, k);
    if (!write_if_changed(path, fill_template(study.input, study.case_of(k).values))) {
      std::fprintf(stderr, "Error: cannot write the input %s\n", path.c_str());
      return false;
    }
  }
  return true;
}

// The value lines of the case file at path, as they are written there,
// when it exists. False after a message when it cannot be read.
bool value_lines_of(const std::string& path, std::vector<std::string>& lines) {
  std::string text;
  if (path.empty() || !platform::file_status_ok(path)) return true;
  if (!platform::read_small_file(path, text)) {
    std::fprintf(stderr, "Error: cannot read the case file %s\n", path.c_str());
    return false;
  }
  std::string command;
  std::vector<std::string> words;
  for_each_line(text, [&](std::string_view line) {
    split_case_line(std::string(line), command, words);
    if (equal_ignoring_case(command, "value")) lines.emplace_back(line);
    return true;
  });
  return true;
}

// The case file, as list writes one: the value lines kept, and a param and
// a korva line for each case, after a cd where its folder is not the one
// of the case before.
void write_study_cases(CaseFileOut& out, const Study& study, const Places& places, const std::vector<std::string>& values,
                      const std::vector<std::string>& korva_words) {
  write_value_lines(out, values);
  if (!study.design_line.empty()) write_value_lines(out, {study.design_line});
  for (std::size_t k = 0; k < study.count; ++k) {
    std::vector<std::string> line{input_word(places.runids[k] + study.extension)};
    line.insert(line.end(), korva_words.begin(), korva_words.end());
    write_case(out, places.folders[places.folder_of[k]], parameters_text(study.case_of(k).params), join_words(line));
  }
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
  if (!place_cases(study, places) || !value_lines_of(args.out, values) || !(open_case_file_out(args.out, out, &err) || say()))
    return false;
  const bool written = write_inputs(study, places);
  if (written) write_study_cases(out, study, places, values, args.korva_words);
  return (close_case_file_out(out, written, &err) || say()) && written;
}

}  // namespace sweep
