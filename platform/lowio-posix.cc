// Low-level binary files and the time calls.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>


#include "platform/platform.h"

namespace platform {

int file_open(const std::string& path, OpenMode mode) {
  int flags = O_CLOEXEC;
  switch (mode) {
    case OpenMode::read_write: flags |= O_RDWR; break;
    case OpenMode::write_create_truncate: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case OpenMode::write_create: flags |= O_WRONLY | O_CREAT; break;
    case OpenMode::write_create_append: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
    case OpenMode::read_write_create: flags |= O_RDWR | O_CREAT; break;
  }
  int fd;
  do {
    fd = ::open(path.c_str(), flags, S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Both loop over short transfers, so that a caller sees all or an end.
long long file_read(int fd, void* buffer, std::size_t count) {
  char* at = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(fd, at + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    // An error after some bytes gives the short count: 60 of 100 read before a failure return 60.
    // -1 means that nothing was transferred.
    if (n < 0) return done > 0 ? static_cast<long long>(done) : -1;
    if (n == 0) break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long long>(done);
}

// A result other than count means the write failed, even when it is positive, so callers compare
// the two. A count of 0 returns 0 without a call to write.
long long file_write(int fd, const void* buffer, std::size_t count) {
  const char* at = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(fd, at + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return done > 0 ? static_cast<long long>(done) : -1;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long long>(done);
}

// Returns the new offset from the start of the file, or -1.
long long file_seek(int fd, long long offset, int whence) {
  return static_cast<long long>(::lseek(fd, static_cast<off_t>(offset), whence));
}

// A size beyond the end makes the file longer, filled with zeros.
bool file_truncate(int fd, long long size) {
  if (size < 0) return false;
  int rc;
  do {
    rc = ::ftruncate(fd, static_cast<off_t>(size));
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

void file_close(int fd) {
  // A negative descriptor is ignored, so the result of a failed file_open may be passed in.
  if (fd >= 0) ::close(fd);
}

std::int64_t time_now() { return static_cast<std::int64_t>(::time(nullptr)); }

bool local_time(std::int64_t time_value, std::tm& local) {
  // Makes sure that the cast below cannot cut the value.
  static_assert(sizeof(time_t) >= sizeof(std::int64_t), "a 64-bit time_t is needed");
  const time_t t = static_cast<time_t>(time_value);
  return ::localtime_r(&t, &local) != nullptr;
}

}  // namespace platform
