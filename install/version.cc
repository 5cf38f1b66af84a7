/*
 * Answers requests for version texts and registry keys by a numeric code. Fixed texts are handed
 * out as pointers to constants, while the version lines and the bad-code message are built in one
 * static buffer. The patch suffix and the product mode are process-wide state: the suffix goes
 * into each composed line, and the mode decides which product key is returned.
 */
#include "install/version.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kVersionNumber = "38.0";
constexpr const char* kBuildNumber = "380";
constexpr const char* kPatchNumber = "0";
constexpr const char* kBuildDate = "September 04 2020";
constexpr const char* kBuildTag = " ";
constexpr const char* kMainProductKey = "SOFTWARE\\Korvalabs\\Korvasim\\38.0";
constexpr const char* kCompanionProductKey = "SOFTWARE\\Korvalabs\\Korvamix\\38.0";
constexpr const char* kBaseSystemKey = "SOFTWARE\\Korvalabs\\Korvabase\\38.0";

int ProductMode = 1;
// Two characters and their terminator.
char PatchSuffix[3] = {};
char VersionText[128] = {};

// Appends to VersionText, never past its end (every text of this release
// fits with room to spare).
void append_version(const char* piece) {
  // Writing starts on the old terminator, and the size passed is what remains from there, so a
  // text too long would be cut and still terminated.
  const std::size_t used = std::strlen(VersionText);
  std::snprintf(VersionText + used, sizeof VersionText - used, "%s", piece);
}

void compose_version(int string_code) {
  // Starts the text over, which must come before the appends, since they extend whatever the
  // buffer holds.
  std::snprintf(VersionText, sizeof VersionText, "%s", kVersionNumber);
  append_version(PatchSuffix);
  if (string_code == 1) return;
  // The tag is a single blank, not empty, so it is appended after its separator: code 2 gives
  // "38.0" and two blanks, and code 7 has three blanks before "Build 380".
  if (kBuildTag[0] != '\0') {
    append_version(" ");
    append_version(kBuildTag);
  }
  if (string_code == 2) return;
  append_version(" Build ");
  append_version(kBuildNumber);
  if (std::strcmp(kPatchNumber, "0") != 0) {
    append_version(" Patchlevel ");
    append_version(kPatchNumber);
  }
}

}  // namespace

void ZEVER_GET_VSTRINGS(int string_code, const char** text) {
  switch (string_code) {
    case 1:
    case 2:
    case 7:
      compose_version(string_code);
      *text = VersionText;
      return;
    case 3:
      *text = ProductMode == 2 ? kCompanionProductKey : kMainProductKey;
      return;
    case 4:
      *text = kPatchNumber;
      return;
    case 5:
      *text = kBuildNumber;
      return;
    case 6:
      *text = kBuildDate;
      return;
    case 8:
      *text = kBaseSystemKey;
      return;
    default:
      std::snprintf(VersionText, sizeof VersionText, "ZEVER_GET_VSTRINGS: bad string_code: %d", string_code);
      *text = VersionText;
      return;
  }
}

void ZEVER_SET_PATCH_SUFFIX(const char* text) {
  PatchSuffix[0] = PatchSuffix[1] = PatchSuffix[2] = '\0';
  // Copies at most two characters, so the third slot stays a terminator; a null text leaves the
  // suffix empty.
  for (int i = 0; text != nullptr && i < 2 && text[i] != '\0'; ++i) PatchSuffix[i] = text[i];
  // Cuts at the first blank: "a b" is copied as "a" and a blank, then shortened to "a".
  int end = 0;
  while (end < 2 && PatchSuffix[end] != '\0' && PatchSuffix[end] != ' ') ++end;
  PatchSuffix[end] = '\0';
}

void ZEVER_SET_PRODUCT_MODE(int mode) { ProductMode = mode == 2 ? 2 : 1; }

void ZEVER_GET_PRODUCT_MODE(int* mode) { *mode = ProductMode; }
