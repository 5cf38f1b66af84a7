// Low-level binary files and the time calls. (stub: to be written)
#include "platform/platform.h"

namespace platform {
int file_open(const std::string&, OpenMode) { return -1; }
long long file_read(int, void*, std::size_t) { return -1; }
long long file_write(int, const void*, std::size_t) { return -1; }
long long file_seek(int, long long, int) { return -1; }
bool file_truncate(int, long long) { return false; }
void file_close(int) {}
std::int64_t time_now() { return 0; }
bool local_time(std::int64_t, std::tm&) { return false; }
}  // namespace platform
