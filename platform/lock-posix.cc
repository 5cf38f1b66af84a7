// Exclusive creation and file age, for the run lock; the lock of a file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/platform.h"

namespace platform {

CreateResult create_exclusive(const std::string& path, const std::string& content) {
  // O_EXCL also refuses a symbolic link of that name, whatever it points to.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno == EEXIST ? CreateResult::exists : CreateResult::failed;
  const bool written = file_write(fd, content.data(), content.size()) == static_cast<long long>(content.size());
  // A half-written file would be read as someone else's lock.
  if (::close(fd) != 0 || !written) {
    ::unlink(path.c_str());
    return CreateResult::failed;
  }
  return CreateResult::created;
}

bool overwrite_existing(const std::string& path, const std::string& content) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  return ::close(fd) == 0 && done == content.size();
}

bool file_lock(int fd) {
  struct flock whole = {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;  // from the start, to the end however far it grows
  int rc;
  do {
    rc = ::fcntl(fd, F_SETLKW, &whole);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

bool file_age_seconds(const std::string& path, long long& age) {
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return false;
  const long long now = static_cast<long long>(std::time(nullptr));
  age = now - static_cast<long long>(status.st_mtime);
  // A file stamped this second may read as ahead of the clock read before.
  if (age < 0) age = 0;
  return true;
}

}  // namespace platform
