// The installation tops of the product and of the base system, read from the
// registry value "kortop".
#pragma once

#include <string>

// 0 when the top was read into buffer (at most size - 1 characters, as a
// buffer of size bytes holds it with its terminator), else 1 with buffer
// empty. read_product_top reads the product of the current product mode.
int read_product_top(std::string& buffer, int size);
int read_base_top(std::string& buffer, int size);

// Follows a message that the product's entry is missing: on posix, where the
// registry is a file, a line naming the file that was read; nothing on
// Windows.
void report_registry_file();
