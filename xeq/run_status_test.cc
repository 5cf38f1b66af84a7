// The completion-code reader and the final-status rule.
#include "xeq/run_status.h"

#include <gtest/gtest.h>

#include <climits>

#include "tests/harness/harness.h"

namespace {

struct CodesCase {
  const char* text;
  int code, run_type, script_flag;
};

TEST(CompletionCodes, ScanTakesEachKeyAnywhereInThePiece) {
  const CodesCase cases[] = {
      {"", 32, -99, -1},
      {"SET KORCOD=5\n", 5, -99, -1},
      {"KORCOD=4 KORRTYP=1 KORIKSF=1", 4, 1, 1},
      {"KORIKSF=0;KORRTYP=3,KORCOD=12", 12, 3, 0},
      {"xKORCOD=  -7", -7, -99, -1},
      {"KORCOD=\t+8x", 8, -99, -1},
      {"KORCOD= 007", 7, -99, -1},
      {"KORCOD=x7 KORRTYP=", 32, -99, -1},   // no number: the value stays
      {"KORCOD=- 7", 32, -99, -1},           // a sign must stand before the digits
      {"korcod=7 KORCOD 7", 32, -99, -1},    // keys compare exactly
      {"KORCOD=99999999999999999999", INT_MAX, -99, -1},
      {"KORCOD=-99999999999999999999", INT_MIN, -99, -1},
      {"KORCOD=2147483647 KORRTYP=-2147483648", INT_MAX, INT_MIN, -1},
      {"KORCOD=1 KORCOD=2", 1, -99, -1},     // the first of a key in a piece
  };
  for (const CodesCase& c : cases) {
    CompletionCodes codes;
    scan_completion_codes(c.text, codes);
    EXPECT_EQ(codes.code, c.code) << c.text;
    EXPECT_EQ(codes.run_type, c.run_type) << c.text;
    EXPECT_EQ(codes.script_flag, c.script_flag) << c.text;
  }
}

TEST(CompletionCodes, FileIsReadInPiecesToItsLastLine) {
  const std::string dir = harness::make_scratch_dir();
  const std::string path = harness::join(dir, "r.cod");
  const struct {
    std::string text;
    int code, run_type, script_flag;
  } cases[] = {
      {"KORCOD=4\nKORRTYP=2\nKORCOD=16\n", 16, 2, -1},  // a later line overrides
      {"KORCOD=4\r\nKORRTYP=1", 4, 1, -1},             // a last line without a line end
      {"KORCOD=4\nKORIKSF=\n1\n", 4, -99, -1},         // the number stands on the key's line
      {std::string("\0KORCOD=3\n", 10), 3, -99, -1},   // a NUL hides nothing after it
      // A key that the 255-character pieces cut in two is not found; one that
      // begins the next piece is.
      {std::string(250, 'x') + "KORCOD=1\n", 32, -99, -1},
      {std::string(255, 'x') + "KORCOD=1\n", 1, -99, -1},
  };
  for (const auto& c : cases) {
    harness::write_file(path, c.text);
    const CompletionCodes codes = read_completion_codes(path);
    EXPECT_EQ(codes.code, c.code) << c.text;
    EXPECT_EQ(codes.run_type, c.run_type) << c.text;
    EXPECT_EQ(codes.script_flag, c.script_flag) << c.text;
  }

  const CompletionCodes missing = read_completion_codes(harness::join(dir, "missing.cod"));
  EXPECT_EQ(missing.code, 32);
  EXPECT_EQ(missing.run_type, -99);
  EXPECT_EQ(missing.script_flag, -1);
}

TEST(FinalStatus, RuleByRunTypeAndCode) {
  const struct {
    int run_type;
    std::vector<int> codes;
    char letter;
  } cases[] = {
      {1, {13, 14, 32, 100, INT_MAX}, '3'},
      {1, {12, 4, 1, 0, -1, INT_MIN}, 'F'},
      {2, {8, 12, 16, 32, 33}, '3'},
      {-99, {8, 12, 16, 32, 33}, '3'},
      {0, {1, 2, 3, 4}, 'F'},
      {2, {0, 5, 6, 7, 9, 10, 11, 13, 14, 15, 17, 31, 34, 1000, -1, INT_MIN, INT_MAX}, 0},
  };
  for (const auto& c : cases)
    for (const int code : c.codes)
      EXPECT_EQ(final_status_letter(c.run_type, code), c.letter) << c.run_type << " " << code;
}

}  // namespace
