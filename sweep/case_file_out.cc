/*
 * Turns cases held in memory back into case file text, on standard output or in an aside file.
 * open_case_file_out comes first and sets out.folder, the folder the next line will be read in;
 * each write_case compares its own folder with that and moves it on. The writers return nothing,
 * so the outcome for an output file is known only from close_case_file_out, which comes last.
 */
#include "sweep/case_file_out.h"

#include "platform/platform.h"
#include "sweep/case_file.h"
#include "sweep/paths.h"
#include "xeq/child_args.h"

namespace sweep {

bool case_file_folder(const std::string& out_file, std::string& folder, std::string* err) {
  std::string file;
  if (out_file.empty() && !platform::standard_output_file(file)) {
    if (platform::current_directory(folder)) return true;
    *err = "Error: cannot read the working directory";
    return false;
  }
  if (!out_file.empty() && !platform::absolute_path(out_file, file)) {
    *err = "Error: cannot find the folder of " + out_file;
    return false;
  }
  // write_cd compares folders as text, so the separator before the file name is dropped:
  // /s/grid.txt gives /s.
  folder = without_trailing_separators(file.substr(0, name_start(file)));
  return true;
}

bool open_case_file_out(const std::string& out_file, CaseFileOut& out, std::string* err) {
  out = CaseFileOut{};
  out.path = out_file;
  if (!case_file_folder(out_file, out.folder, err)) return false;
  if (out_file.empty()) {
    out.file = stdout;
    return true;
  }
  if (!open_aside(out_file, out.aside, true)) {
    *err = "Error: cannot write the case file " + out_file + ": " + platform::error_text(platform::last_error());
    return false;
  }
  out.file = out.aside.file;
  return true;
}

namespace {

// The cd line that takes the lines after it into folder (absolute), or
// nothing when they are there already.
void write_cd(CaseFileOut& out, const std::string& folder) {
  // Most lines of a large study stay in the folder of the line before.
  if (folder == out.folder) return;
  const std::string step = relative_folder(out.folder, folder);
  // A step of "." means two spellings of one folder: no cd line is needed, but out.folder still
  // takes the new spelling so that the next case matches at once.
  if (step != ".") std::fprintf(out.file, "cd %s\n", quote_argument(step).c_str());
  out.folder = folder;
}

// "value NAME FILE TEXT [/last]", its words quoted as a case file's are.
std::string value_line_text(const ValueLine& v) {
  std::vector<std::string> words{v.name, v.file, v.text};
  if (v.last) words.push_back("/last");
  return "value " + join_words(words);
}

}  // namespace

void write_value_lines(CaseFileOut& out, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) std::fprintf(out.file, "%s\n", line.c_str());
}

void write_case(CaseFileOut& out, const std::string& folder, const std::string& params, const std::string& words) {
  write_cd(out, folder);
  // Both texts are already quoted, so they are written as they stand.
  if (!params.empty()) std::fprintf(out.file, "param %s\n", params.c_str());
  std::fprintf(out.file, "korva %s\n", words.c_str());
}

void write_cases(CaseFileOut& out, const CaseFile& file, const std::vector<const CaseView*>& views, bool values) {
  if (values) {
    std::vector<std::string> lines;
    for (const ValueLine& v : file.values) lines.push_back(value_line_text(v));
    write_value_lines(out, lines);
  }
  for (const CaseView* v : views) write_case(out, file.folders[v->c->folder].path, v->params, words_of(file, *v->c));
}

bool close_case_file_out(CaseFileOut& out, bool keep, std::string* err) {
  // Standard output has no aside file and is left open.
  if (out.path.empty()) return true;
  // The stream belongs to out.aside, so this copy is dropped before close_aside ends it.
  out.file = nullptr;
  if (close_aside(out.aside, keep) || !keep) return true;
  *err = "Error: cannot write the case file " + out.path;
  return false;
}

}  // namespace sweep
