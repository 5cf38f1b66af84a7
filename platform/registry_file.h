// The posix registry: a file in the format of a Windows registry export.
#pragma once

#include <string>

// Looks up the string value value_name in the section
// [HKEY_LOCAL_MACHINE\key_path] of the export's raw bytes (UTF-8, or UTF-16LE
// with a byte-order mark). Key paths and value names compare without regard
// to case. False when the file is no export or holds no such value.
bool registry_file_lookup(const std::string& contents, const std::string& key_path,
                          const std::string& value_name, std::string& value);
