// The design a sampled study was made by, as its case file's comment line
// gives it ("# design saltelli n=1024 seed=1 x1=-3.14159:3.14159 ..."), and
// the mark of a case of a structured design (its "_design" parameter):
// which block, trajectory or level of the design the case is.
#pragma once

#include <string>
#include <vector>

namespace sweep {

// A parameter's range: LOW:HIGH (uniform), LOW:HIGH/log, LOW:HIGH/int, or
// a list a,b,c.
struct Range {
  enum Kind { uniform, log, whole, list };
  std::string name;
  Kind kind = uniform;
  double low = 0, high = 0;
  std::vector<std::string> items = {};  // of a list
};

struct StudyDesign {
  std::string name;  // random, lhs, sobol, oat, morris, saltelli
  std::vector<Range> ranges;  // in the order given
};

// The design of a comment line's text after "# design "; false with the
// message when it is not DESIGN n=N seed=S [levels=L] NAME=RANGE ...
bool parse_design(const std::string& text, StudyDesign& design, std::string* err);

// A parameter's value as a number the analysis orders by: the number
// written, or for a list its place in the list (from 0). False when it is
// neither, and number is left as it was.
bool input_number(const Range* range, const std::string& value, double& number);
// Where number lies in its range, from 0 at its low end to 1 at its high
// (on the log scale of a log range; a list's places spread evenly): the
// steps that elementary effects are measured in.
double unit_position(const Range& range, double number);

// The mark of a case: saltelli "B:A", "B:B", "B:ABi"; morris "T:P".
struct Mark {
  enum Kind { none, a, b, ab, point };
  Kind kind = none;
  long long group = 0;  // the saltelli block or morris trajectory, from 1
  int index = 0;        // i of ABi (from 1), or the point P of a trajectory (from 0)
};
// False when text is no mark of the design.
bool parse_mark(const std::string& design, const std::string& text, Mark& mark);

}  // namespace sweep
