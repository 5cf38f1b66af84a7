// A digest of the files korva reads for a case: its input file and the data
// files its options name (/ucost, /inhpcd ... /pp2c, ".dat" added as korva
// adds it), where korva finds them from the case's folder. A done case
// whose digest has changed since its run is run again.
#pragma once

#include <string>
#include <vector>

#include "sweep/case_file.h"
#include "sweep/record.h"

namespace sweep {

// The files korva reads for the words of a korva line (after "korva"),
// run in folder.
std::vector<std::string> files_read(const std::string& folder, const std::vector<std::string>& words);

// 16 hexadecimal digits over the sizes and bytes of those files, in their
// order (a missing file counts as missing).
std::string input_digest(const std::string& folder, const std::vector<std::string>& words);

// Each done record (records[i] of file.cases[first + i]) whose input
// changed since its run becomes not_run: it is to run again. Records of an
// earlier version, without a digest, stay as they are.
void forget_changed_inputs(const CaseFile& file, std::vector<Record>& records, std::size_t first = 0);

}  // namespace sweep
