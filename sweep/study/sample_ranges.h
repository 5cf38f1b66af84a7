// The ranges of a sampled study, as ksweep sample is given them: each
// NAME=LOW:HIGH (uniform), NAME=LOW:HIGH/log (log-uniform), NAME=LOW:HIGH/int
// (whole numbers from LOW to HIGH) or NAME=a,b,c (one of a list). A design
// places each case in the unit cube; a range turns its coordinate there
// into the value written.
#pragma once

#include <string>
#include <vector>

namespace sweep {

enum class RangeKind { uniform, log_uniform, whole, list };

struct SampleRange {
  std::string name;
  std::string shown;  // the word after "NAME=", as given
  RangeKind kind = RangeKind::uniform;
  double low = 0, high = 0;          // uniform and log_uniform
  long long first = 0, last = 0;     // whole
  std::vector<std::string> choices;  // list
};

// NAME=SPEC into range. False with the message for a name that is no
// parameter name (or one that begins with "_", which marks a design), a
// bound that is no number, LOW not below HIGH, a log range that does not
// lie above 0, or an empty list.
bool parse_range_word(const std::string& word, SampleRange& range, std::string* err);

// The value at u (0 <= u <= 1) of the range: u = 0 gives LOW and u = 1
// HIGH; a whole range and a list are cut into equal parts, one for each
// number or choice. Numbers are written with as many digits as they need to
// be read back exactly, or with digits significant digits when it is above 0.
std::string range_value(const SampleRange& range, double u, int digits);

}  // namespace sweep
