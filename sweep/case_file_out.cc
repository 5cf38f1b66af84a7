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

void write_cd(CaseFileOut& out, const std::string& folder) {
  // Most lines of a large study stay in the folder of the line before.
  if (folder == out.folder) return;
  const std::string step = relative_folder(out.folder, folder);
  if (step != ".") std::fprintf(out.file, "cd %s\n", quote_argument(step).c_str());
  out.folder = folder;
}

bool close_case_file_out(CaseFileOut& out, bool keep, std::string* err) {
  if (out.path.empty()) return true;
  out.file = nullptr;
  if (close_aside(out.aside, keep) || !keep) return true;
  *err = "Error: cannot write the case file " + out.path;
  return false;
}

}  // namespace sweep
