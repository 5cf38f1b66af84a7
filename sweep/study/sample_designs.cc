/*
 * Holds the check of the number of cases that designs share.
 */
#include "sweep/study/sample_designs.h"

namespace sweep {

bool count_cases(const char* design, std::size_t n, std::size_t per_point, std::size_t most, std::size_t& count,
                 std::string* err) {
  // Dividing avoids an overflow in n * per_point, which must not be 0: 200000 points of 6 cases
  // are refused, as 1000000 / 6 is 166666.
  if (n > most / per_point) {
    *err = std::string(design) + " of /n=" + std::to_string(n) + (per_point > 1 ? " makes " : " is ") +
           (per_point > 1 ? "more than " + std::to_string(most) + " cases (" + std::to_string(per_point) + " a point)"
                          : "more than the " + std::to_string(most) + " cases a study has");
    return false;
  }
  count = n * per_point;
  return true;
}

}  // namespace sweep
