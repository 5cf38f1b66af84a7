// Expansion of option values: "$$", "${kortop}", "${korbase}" and
// "${VARIABLE}".
#pragma once

#include <string>

// True with the expanded text (at most 1023 characters) in expanded; false
// after writing the failure's messages to the standard error stream (none
// when quiet: a caller that only looks for the files a run reads). cut
// tells whether the 1023-character rule changed the value: text dropped at
// the end, or a reference left as text for want of room.
bool expand_value(const std::string& text, std::string& expanded, bool& cut, bool quiet = false);
