// A case file that ksweep writes (grid, list, status /casefile): to the
// file of /out=FILE, aside and renamed into place once whole, or to standard
// output; its cd lines lead from the folder it is written into, as a case
// file's cd lines are read. Its lines are written here alone: its value
// lines, then for each case a cd line where its folder changes, a param
// line when it has parameters, and its korva line.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "sweep/case_file.h"
#include "sweep/case_view.h"
#include "sweep/file_text.h"

namespace sweep {

// The case file being written: where its lines go, and the folder (absolute)
// that the lines written so far are in.
struct CaseFileOut {
  std::string path;  // the file of /out, or empty for standard output
  AsideFile aside;
  std::FILE* file = nullptr;
  std::string folder;
};

// The folder that the cd lines of a case file written to out_file lead
// from: out_file's own; for standard output (no out_file), the folder of the
// file it writes to when the system names one (a redirection), else the
// working folder. False with the message in err when it cannot be had.
bool case_file_folder(const std::string& out_file, std::string& folder, std::string* err);

// Starts a case file for out_file (empty: standard output). False with the
// message in err when it cannot be written.
bool open_case_file_out(const std::string& out_file, CaseFileOut& out, std::string* err);

// The value lines, before the first case, each as given.
void write_value_lines(CaseFileOut& out, const std::vector<std::string>& lines);
// A case of folder (absolute), its parameters text ("" for none) and its
// korva words (joined, as a Case keeps them).
void write_case(CaseFileOut& out, const std::string& folder, const std::string& params, const std::string& words);
// The cases of these views of file, as the file has them now, after the
// file's value lines when values (the first of a large study's blocks).
void write_cases(CaseFileOut& out, const CaseFile& file, const std::vector<const CaseView*>& views, bool values);

// Ends the case file: when keep, the file of /out is put in place;
// otherwise it is left as it was. False with the message in err when it was
// to be kept and could not be written.
bool close_case_file_out(CaseFileOut& out, bool keep, std::string* err);

}  // namespace sweep
