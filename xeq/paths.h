// Path and quoting helpers shared by the command line and run preparation.
#pragma once

#include <string>

// 1 when the path exists (file or directory), 0 otherwise.
int file_exists(const std::string& path);

// The absolute form of path in FullPathBuffer, or the path itself, whole,
// when no absolute form can be had (one longer than the platform's path
// limit, say). Valid until the next call.
const std::string& full_path_of(const std::string& path);

// The position of the last "\\", "/" or ":" of path, or std::string::npos.
std::string::size_type last_path_separator(const std::string& path);

// True when the last component of path is a Windows device name: CON, PRN,
// AUX, NUL, COM1 to COM9 or LPT1 to LPT9, without regard to case, alone or
// before an extension (blanks before the dot do not count).
bool is_device_name(const std::string& path);

// The text in QuoteBuffer, in double quotes when it holds a blank. Valid
// until the next quoting: two results asked for in a row share one buffer.
const std::string& quote_if_spaced(const std::string& text);
