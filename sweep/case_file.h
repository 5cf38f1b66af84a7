// The case file of a sweep: korva lines, each one case, cd lines that set
// the folder of the lines after them, param lines that give the parameters
// of the korva line after them, and value lines that say what the table of
// answers reads from every run.
#pragma once

#include <cstddef>
#include <cstdint>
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

constexpr std::size_t kNoStart = ~std::size_t(0);

struct Case {
  int line = 0;               // line number in the case file, from 1
  std::uint32_t folder = 0;   // index in CaseFile::folders (4 bytes: a million cases are held)
  std::string runid;       // the runid korva will use
  // The words after korva, each quoted as korva's children are and joined
  // by blanks (join_words), in CaseFile::words (words_of gives them;
  // split_words then gives them as korva receives them). One text for
  // every case's words keeps a million cases small: a string each took 32
  // bytes and a block of its own.
  std::uint32_t words_at = 0;
  std::uint32_t words_size = 0;
  // The parameters of the param lines before it, as parameters_text gives
  // them ("T=300 P=1"; parameters_of reads them): a text in place of a list
  // keeps a million cases small.
  std::string params = {};
  // The case this one starts from (its korva line names an old runid, whose
  // problem definition korva copies to this case's runid), an index in
  // CaseFile::cases; kNoStart for none.
  std::size_t start = kNoStart;
  // Added by a halved step, from the file of added cases beside the case
  // file (its line is of that file).
  bool added = false;
};

// How the chains of a file go on past a failed case: its chain line, as
// grid /chain writes it ("chain T /nearest /halve=2 /template=cooler.inp").
struct ChainRule {
  int line = 0;       // of the chain line; 0 for none
  std::string name;   // the parameter along the chains
  // A case whose start case is not done starts from the done case before
  // it in its chain nearest by that parameter.
  bool nearest = false;
  // A failed case whose start case is done is tried again from a case
  // halfway between the two, up to halve times a step.
  int halve = 0;
  std::string template_path;  // absolute: the template of the cases halving adds
};
constexpr int kMostHalvings = 20;

struct CaseFile {
  std::string path;                 // as given
  std::vector<CaseFolder> folders;  // folders[0] is the case file's own folder
  std::vector<Case> cases;          // in the order of the file
  std::vector<ValueLine> values = {};  // what the table reads from each run
  ChainRule chain = {};
  // What follows "# design " on a comment line before the first case: the
  // design and ranges a sampled study was made by ("" for none).
  std::string design = {};
  std::string words = {};  // the words of every case, one after another (words_of)
};

// The words of c, a case of file.
std::string words_of(const CaseFile& file, const Case& c);
// True when file can keep words more: its words stay within the 4 GiB
// that a case can find them in.
bool words_fit(const CaseFile& file, const std::string& words);
// Makes words c's words, kept in file; false (nothing kept) when they do
// not fit.
bool set_words(CaseFile& file, Case& c, const std::string& words);

// A case that a halved step adds, with its words until its file keeps them.
struct AddedCase {
  Case c;
  std::string words;
};
// Appends the case to file, which keeps its words (they fit: words_fit);
// its index in file.cases.
std::size_t append_case(CaseFile& file, AddedCase&& added);

// The file of the cases that halved steps added: <casefile>.added, a case
// file of cd, param and korva lines that ksweep appends to and reads after
// the case file; the case file itself is never rewritten.
std::string added_cases_file(const std::string& case_file_path);

// Reads and checks a case file. False with one message per refused line
// (or one for a file that cannot be read, or holds no korva line) in err, a
// line each.
bool read_case_file(const std::string& path, CaseFile& file, std::string* err);

// Parses the text of a case file whose own folder is base (absolute). Each
// refusal is appended to errors as "line N: message". With starts, the old
// runid of each case (or empty) is given there rather than linked to a
// start case of the text; starts is left empty when no case names one.
// The text is taken, so that its memory serves the cases once they are
// split.
void parse_case_text(std::string text, const std::string& base, CaseFile& file, std::vector<std::string>& errors,
                     std::vector<std::string>* starts = nullptr);

// The word that names the input file name on a korva line: the name
// without its extension where korva would add that extension itself (".inp",
// in any letter case where names compare without it), else the name whole.
std::string input_word(const std::string& name);

// The runid korva takes from these words: the runid or new runid given
// after the input, or the input's name without folder and extension.
std::string runid_of_words(const std::vector<std::string>& words);
// The old runid korva starts the run from with these words (korva INPUT
// OLDRUNID NEWRUNID): empty when the words give no new runid, or the new
// runid is the old one.
std::string start_runid_of_words(const std::vector<std::string>& words);

// The words of a line after its first word, by the Microsoft command-line
// rules; command is the first word.
void split_case_line(const std::string& line, std::string& command, std::vector<std::string>& words);

}  // namespace sweep
