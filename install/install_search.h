// The search for an installation file below the installation tops.
#pragma once

#include <string>

// The first existing candidate for name below the tops (KSIM_TOPS, the product
// top, the base top), or for "@" the list of tops. found is 1 when the path
// exists or for "@", else 0 with the last candidate tried. Ends the process
// (fatal) when the product top is needed and cannot be read. The result is
// valid until the next call.
const std::string& find_install_file(const std::string& name, int* found);

// The name of the installation file <name> of the xeq directory, as the
// search takes it: "\xeq\<name>" with the native separator.
std::string install_name(const char* name);

// Forgets the list and the tops read so far, so that a unit test starts as a
// new process would.
void reset_install_search();
