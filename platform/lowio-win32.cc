// Low-level binary files and the time calls.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <time.h>

#include <climits>

#include "platform/platform.h"

namespace platform {

int file_open(const std::string& path, OpenMode mode) {
  // Not inherited: the engine and the other children have no use for it.
  int flags = _O_BINARY | _O_NOINHERIT;
  switch (mode) {
    case OpenMode::read_write: flags |= _O_RDWR; break;
    case OpenMode::write_create_truncate: flags |= _O_WRONLY | _O_CREAT | _O_TRUNC; break;
    case OpenMode::write_create: flags |= _O_WRONLY | _O_CREAT; break;
    case OpenMode::write_create_append: flags |= _O_WRONLY | _O_CREAT | _O_APPEND; break;
    case OpenMode::read_write_create: flags |= _O_RDWR | _O_CREAT; break;
  }
  return _open(path.c_str(), flags, _S_IREAD | _S_IWRITE);
}

// Both loop over short transfers, so that a caller sees all or an end. The
// runtime takes an unsigned int count; larger requests go in pieces.
long long file_read(int fd, void* buffer, std::size_t count) {
  char* at = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const std::size_t piece = count - done < 0x40000000u ? count - done : 0x40000000u;
    const int n = _read(fd, at + done, static_cast<unsigned int>(piece));
    if (n < 0) return done > 0 ? static_cast<long long>(done) : -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long long>(done);
}

long long file_write(int fd, const void* buffer, std::size_t count) {
  const char* at = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const std::size_t piece = count - done < 0x40000000u ? count - done : 0x40000000u;
    const int n = _write(fd, at + done, static_cast<unsigned int>(piece));
    if (n <= 0) return done > 0 ? static_cast<long long>(done) : -1;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long long>(done);
}

long long file_seek(int fd, long long offset, int whence) {
  return static_cast<long long>(_lseeki64(fd, offset, whence));
}

bool file_truncate(int fd, long long size) {
  // _chsize takes a long; the time file stays far below that.
  if (size < 0 || size > LONG_MAX) return false;
  return _chsize(fd, static_cast<long>(size)) == 0;
}

void file_close(int fd) {
  if (fd >= 0) _close(fd);
}

std::int64_t time_now() { return static_cast<std::int64_t>(_time64(nullptr)); }

bool local_time(std::int64_t time_value, std::tm& local) {
  const __time64_t t = static_cast<__time64_t>(time_value);
  return _localtime64_s(&local, &t) == 0;
}

}  // namespace platform
