// The case file of a sweep: korva lines, each one case, cd lines that set
// the folder of the lines after them, param lines that give the parameters
// of the korva line after them, and value lines that say what the table of
// answers reads from every run.
#pragma once

#include <string>
#include <vector>

#include "sweep/case_parameters.h"
#include "sweep/case_words.h"
#include "sweep/value_lines.h"

namespace sweep {

// A folder of the cases: its absolute path, and the name it is shown and
// recorded under (relative to the case file's folder where it lies below
// it, so that a study moved as a whole keeps its records).
struct CaseFolder {
  std::string path;
  std::string shown;
};

struct Case {
  int line = 0;            // line number in the case file, from 1
  std::size_t folder = 0;  // index in CaseFile::folders
  std::string runid;       // the runid korva will use
  // The words after korva, each quoted as korva's children are and joined
  // by blanks (join_words); split_words gives them as korva receives them.
  // One string in place of a list keeps a million cases small.
  std::string words;
  Parameters params = {};          // from the param lines before it
};

struct CaseFile {
  std::string path;                 // as given
  std::vector<CaseFolder> folders;  // folders[0] is the case file's own folder
  std::vector<Case> cases;          // in the order of the file
  std::vector<ValueLine> values = {};  // what the table reads from each run
  // What follows "# design " on a comment line before the first case: the
  // design and ranges a sampled study was made by ("" for none).
  std::string design = {};
};

// Reads and checks a case file. False with one message per refused line
// (or one for a file that cannot be read, or holds no korva line) in err, a
// line each.
bool read_case_file(const std::string& path, CaseFile& file, std::string* err);

// Parses the text of a case file whose own folder is base (absolute). Each
// refusal is appended to errors as "line N: message".
void parse_case_text(const std::string& text, const std::string& base, CaseFile& file,
                     std::vector<std::string>& errors);

// The word that names the input file name on a korva line: the name
// without its extension where korva would add that extension itself (".inp",
// in any letter case where names compare without it), else the name whole.
std::string input_word(const std::string& name);

// The runid korva takes from these words: the runid or new runid given
// after the input, or the input's name without folder and extension.
std::string runid_of_words(const std::vector<std::string>& words);

// The words of a line after its first word, by the Microsoft command-line
// rules; command is the first word.
void split_case_line(const std::string& line, std::string& command, std::vector<std::string>& words);

// A word of ksweep's command line that is an option. On Windows every word
// that begins with "/" is one; on posix such a word is also an absolute
// path, so only the option names (is_option_name) count, as korva takes
// "/data/c1" for its input.
bool is_option_word(const std::string& word, bool (*is_option_name)(const std::string&));

}  // namespace sweep
