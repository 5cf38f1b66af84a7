// What the harness needs from each platform (harness-posix.cc,
// harness-win32.cc); for the harness's own files only.
#pragma once

#include <string>

namespace harness {

// <binary dir>/scratch: the test directories, the captured streams and the
// posix registry file live below it.
std::string scratch_root();

namespace os {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

// A unix path of the build in the platform's form ("/x/y" is "Z:\x\y" under
// Wine).
std::string native_path(const std::string& unix_path);
// Makes the test process start from "no registry".
void start_registry();
void make_executable(const std::string& path);

}  // namespace os
}  // namespace harness
