// The posix registry: a file in the format of a Windows registry export.
#pragma once

#include <string>

namespace platform {

// Looks up the string value value_name in the section
// [HKEY_LOCAL_MACHINE\key_path] of the export's raw bytes (UTF-8, or UTF-16LE
// with a byte-order mark, converted to UTF-8). Key paths and value names
// compare without regard to case. The export is read as regedit imports it:
// the first line is "Windows Registry Editor Version 5.00" or "REGEDIT4", a
// later assignment of a value replaces an earlier one, "name"=- and
// [-key] delete. Default values (@=), values that are no string (dword:,
// hex:...) and lines that do not parse as a whole are not strings. False when
// the file is no export or holds no such string value.
bool registry_file_lookup(const std::string& contents, const std::string& key_path,
                          const std::string& value_name, std::string& value);

}  // namespace platform
