// A parametric study as ksweep writes one: inputs filled from a template,
// one per case, each case's runid and folder from the patterns of the
// command line, and the case file that runs them. grid gives the cases
// as every combination of its parameters; any maker of cases that gives
// each case its values writes through here.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "sweep/case_parameters.h"
#include "sweep/template.h"

namespace sweep {

// More cases than this are refused: a study of a million inputs is made
// some other way.
constexpr std::size_t kMostStudyCases = 1000000;

// What a study is written from, as the command line gives it.
struct StudyArgs {
  std::string template_path;
  std::string into;
  std::string out;  // the case file, or empty for standard output
  bool has_runid = false;
  std::string runid;
  std::vector<std::string> korva_words;
  bool folder_per_case = false;  // /folder-per-case
};

// The case a case of a study starts from (korva INPUT OLDRUNID NEWRUNID),
// or kNoStart.
constexpr std::size_t kNoStudyStart = ~std::size_t(0);

// One case: its values by name, and its parameters in the order its param
// line gives them.
struct StudyCase {
  std::map<std::string, std::string> values;
  Parameters params;
};

// The template, the patterns and where things go, as read and checked.
struct Study {
  const char* maker = "grid";  // the command, as a refusal names it
  // A study that grows (sample's larger /n) keeps the cases it had: the
  // numbers of its runids (stem_001) are never widened for more cases, and
  // its first cases stay in their folder when later ones go to subfolders.
  bool grows = false;
  Template input;
  bool has_pattern = false;
  Template pattern;
  std::string pattern_shown;   // "/runid=..."
  std::string stem;            // the template's name without extension
  std::string extension;       // the template's, given to every input
  Template into;               // the inputs' folder, its placeholders filled per case
  std::string into_shown;      // "/into=..."; empty for the template's folder
  std::string template_shown;  // as given
  std::string template_path;   // absolute
  std::string out_path;        // of /out, absolute; empty for standard output
  std::size_t count = 0;       // cases
  // A comment line before the first case, after the value lines: what
  // made the cases (sample's design). Empty for none.
  std::string design_line;
  bool folder_per_case = false;
  // The values of case k (0 <= k < count), made when asked: a study of a
  // million cases is not held as a million maps. Asked from several
  // threads at once (the writer's), so made from k alone.
  std::function<StudyCase(std::size_t)> case_of;
  // The group of case k, or none (null) for a study without groups: the
  // cases of one group (a key not empty) in one /into folder share the
  // subfolder of the first of them, so that a case finds the files another
  // of its group leaves.
  std::function<std::string(std::size_t)> group_of = nullptr;
  // The case that case k starts from, or kNoStudyStart; none for a study of
  // independent cases. A case and its start case share a folder, where
  // korva finds the start's problem definition.
  std::function<std::size_t(std::size_t)> start_of = nullptr;
  // A line the case file holds before its cases ("chain T /nearest"), or
  // empty.
  std::string chain_line = {};
};

// Reads the template and parses the patterns. False after a message for
// each fault.
bool read_study(const StudyArgs& args, Study& study);

// Every placeholder of the template and the patterns is a parameter, and
// every parameter (name -> where it was given) is in a placeholder of the
// template. False after a message for each fault.
bool check_study_names(const StudyArgs& args, const Study& study, const std::map<std::string, std::string>& names);

// The stem, extension and absolute paths of the template and /out, and the
// template's folder where no /into is given. False after a message.
bool locate_study(const StudyArgs& args, Study& study);

// Places every case (its runid and folder: in subfolders of the /into
// folder when it gets more cases than one folder keeps, or each in a folder
// of its own), then writes the folders, the
// inputs that are new or differ, and the case file to args.out (keeping
// the value lines it holds) or to standard output. Nothing is written
// before every case is placed. False after the messages of a refusal.
bool write_study(const StudyArgs& args, const Study& study);

}  // namespace sweep
