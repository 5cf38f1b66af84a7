/*
 * Reads and checks what a study is written from. read_study parses the template and the patterns
 * into the Study and has to run before check_study_names, which compares their placeholders with
 * the parameters in both directions. locate_study adds the stem, the extension and the paths.
 * Faults go to standard error, and the first two functions carry on past a bad placeholder or
 * pattern so that one run can report several.
 */
#include "sweep/study/study.h"

#include <cstdio>

#include "platform/platform.h"
#include "sweep/paths.h"
#include "xeq/command_line.h"
#include "xeq/paths.h"

namespace sweep {

namespace {

// Every placeholder of a template must be a parameter. False after a
// message for each one that is not; where names how the template is shown.
bool placeholders_known(const Template& parsed, const std::map<std::string, std::string>& names, const std::string& where,
                        bool one_line) {
  bool ok = true;
  for (const TemplatePiece& piece : parsed.pieces) {
    if (piece.name.empty() || names.count(piece.name)) continue;
    const std::string line = one_line ? ":" : " line " + std::to_string(piece.line) + ",";
    std::fprintf(stderr, "Error: %s%s column %d: no parameter gives {%s}\n", where.c_str(), line.c_str(), piece.column,
                 piece.name.c_str());
    ok = false;
  }
  return ok;
}

// Parses a pattern of the command line (/runid, /into), one line: its
// column says where. False after a message.
bool parse_pattern(const std::string& text, const std::string& shown, Template& parsed) {
  std::string error;
  if (parse_template(text, parsed, &error)) return true;
  std::fprintf(stderr, "Error: %s: %s\n", shown.c_str(), error.substr(error.find(' ') + 4).c_str());
  return false;
}

}  // namespace

bool read_study(const StudyArgs& args, Study& study) {
  std::string text, error;
  if (!platform::read_small_file(args.template_path, text)) {
    std::fprintf(stderr, "Error: cannot read the template %s: %s\n", args.template_path.c_str(),
                 platform::error_text(platform::last_error()).c_str());
    return false;
  }
  bool ok = parse_template(text, study.input, &error);
  if (!ok) std::fprintf(stderr, "Error: %s %s\n", args.template_path.c_str(), error.c_str());
  study.template_shown = args.template_path;
  study.has_pattern = args.has_runid;
  study.folder_per_case = args.folder_per_case;
  study.pattern_shown = "/runid=" + args.runid;
  // The call stands left of && so that the pattern is parsed, and its faults told, even when the
  // template has already failed.
  if (args.has_runid) ok = parse_pattern(args.runid, study.pattern_shown, study.pattern) && ok;
  // Without /into the folder is left unset here; locate_study fills it from the template's path.
  if (!args.into.empty()) {
    study.into_shown = "/into=" + args.into;
    ok = parse_pattern(args.into, study.into_shown, study.into) && ok;
  }
  return ok;
}

bool check_study_names(const StudyArgs& args, const Study& study, const std::map<std::string, std::string>& names) {
  bool ok = placeholders_known(study.input, names, args.template_path, false);
  ok = placeholders_known(study.pattern, names, study.pattern_shown, true) && ok;
  ok = placeholders_known(study.into, names, study.into_shown, true) && ok;
  // Only the template's pieces count here: a parameter that appears in /runid or /into alone is
  // refused, since its values would never reach an input.
  for (const auto& [name, origin] : names) {
    bool used = false;
    for (const TemplatePiece& piece : study.input.pieces) used = used || piece.name == name;
    if (used) continue;
    std::fprintf(stderr, "Error: parameter %s (%s) is in no placeholder of %s\n", name.c_str(), origin.c_str(),
                 args.template_path.c_str());
    ok = false;
  }
  return ok;
}

bool locate_study(const StudyArgs& args, Study& study) {
  const std::size_t cut = name_start(args.template_path);
  RunNames names_of_template;
  split_input(args.template_path.substr(cut), names_of_template);
  derive_runid(names_of_template);
  study.stem = names_of_template.runid;
  study.extension = names_of_template.input_ext;
  // The template's folder is a name as it stands, braces and all.
  if (args.into.empty()) {
    // One piece of plain text with no name, so the folder has the same form as a parsed /into.
    // With a cut of 5, "runs/a.inp" gives "runs/"; a cut of 0 gives ".".
    study.into.pieces.assign(1, TemplatePiece{});
    study.into.pieces[0].text = cut == 0 ? "." : args.template_path.substr(0, cut);
  }
  if (!platform::absolute_path(args.template_path, study.template_path)) {
    std::fprintf(stderr, "Error: cannot find the folder of %s\n", args.template_path.c_str());
    return false;
  }
  // An empty /out leaves out_path empty, which stands for standard output.
  if (!args.out.empty() && !platform::absolute_path(args.out, study.out_path)) {
    std::fprintf(stderr, "Error: cannot find the folder of /out=%s\n", args.out.c_str());
    return false;
  }
  // Compared once both paths are absolute, so that a relative /out is still matched against a
  // template given by its full path.
  if (!args.out.empty() && same_name(study.out_path, study.template_path)) {
    std::fprintf(stderr, "Error: /out=%s would write over the template\n", args.out.c_str());
    return false;
  }
  return true;
}

}  // namespace sweep
