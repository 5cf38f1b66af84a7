// A digest of the files korva reads for a case: its input file and the data
// files its options name (/ucost, /inhpcd ... /pp2c, ".dat" added as korva
// adds it), where korva finds them from the case's folder. A done case
// whose digest has changed since its run is no longer done.
#pragma once

#include <string>
#include <vector>

namespace sweep {

// The files korva reads for a korva line's words (after "korva"), as the
// words name them: relative to the case's folder unless absolute.
std::vector<std::string> files_named(const std::vector<std::string>& words);
// The same, each in folder.
std::vector<std::string> files_read(const std::string& folder, const std::vector<std::string>& words);

// For each of those files, in their order, 16 hexadecimal digits over its
// size and bytes (a missing file counts as missing), separated by blanks.
std::string input_digest(const std::string& folder, const std::vector<std::string>& words);

// The files of a record's digest that changed since, as files_named names
// them; none when it is the digest of the files as they are now. A digest
// of an earlier version, one over all the files at once, names them all
// when any changed.
std::vector<std::string> changed_inputs(const std::string& folder, const std::vector<std::string>& words,
                                        const std::string& digest);

}  // namespace sweep
