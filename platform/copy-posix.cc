// Copying, joining and renaming files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <memory>

#include "platform/platform.h"

namespace platform {
namespace {

constexpr std::size_t kBufferSize = 1 << 20;

// Copies the rest of in to the end of out: in the kernel while it takes the
// pair of files, else through a large buffer. Both offsets move with the
// data, so the fallback goes on where the kernel stopped.
bool copy_rest(int in, int out) {
  for (;;) {
    const ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, std::size_t{1} << 30, 0);
    if (copied > 0) continue;
    if (copied < 0 && errno == EINTR) continue;
    // 0 is the end of the file, or a file system that copies nothing this way;
    // a failure may be a pair of files the kernel cannot copy between. The
    // buffered loop settles each case.
    if (copied < 0 && errno != EXDEV && errno != EINVAL && errno != ENOSYS &&
        errno != EOPNOTSUPP && errno != EBADF && errno != EPERM && errno != ETXTBSY)
      return false;
    break;
  }
  std::unique_ptr<char[]> buffer(new char[kBufferSize]);
  for (;;) {
    const ssize_t got = ::read(in, buffer.get(), kBufferSize);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (file_write(out, buffer.get(), static_cast<std::size_t>(got)) != got) return false;
  }
}

// Creates a file of a new name beside path: its extension replaced by "~"
// and three letters, so that the name is no longer than a run file of the
// same runid (runid and ".log2") and fits wherever that fits. -1 with errno
// set when none can be made.
int create_beside(const std::string& path, std::string& name) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  const bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  const std::string stem = has_extension ? path.substr(0, dot) : path;
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  unsigned long seed = static_cast<unsigned long>(now.tv_nsec) ^ (static_cast<unsigned long>(getpid()) << 16);
  for (int attempt = 0; attempt < 100; ++attempt) {
    seed = seed * 6364136223846793005UL + 1442695040888963407UL;
    name = stem + ".~";
    for (int i = 0; i < 3; ++i) name += kLetters[(seed >> (20 + 6 * i)) % (sizeof kLetters - 1)];
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Closes fd, keeping errno of an earlier failure.
void close_keeping_errno(int fd) {
  const int saved = errno;
  ::close(fd);
  errno = saved;
}

}  // namespace

bool copy_file_replace(const std::string& from, const std::string& to) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat status;
  if (::fstat(in, &status) != 0) {
    close_keeping_errno(in);
    return false;
  }
  // A unique name beside the target, so that the rename stays on one file
  // system and no reader ever sees a half-written copy.
  std::string temporary;
  const int out = create_beside(to, temporary);
  if (out < 0) {
    close_keeping_errno(in);
    return false;
  }
  bool ok = copy_rest(in, out);
  if (ok) ::fchmod(out, status.st_mode & 0777);
  close_keeping_errno(in);
  if (::close(out) != 0) ok = false;
  if (ok && ::rename(temporary.c_str(), to.c_str()) != 0) ok = false;
  if (!ok) {
    const int saved = errno;
    ::unlink(temporary.c_str());
    errno = saved;
  }
  return ok;
}

bool concatenate_files(const std::vector<std::string>& parts, const std::string& target) {
  const int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) return false;
  for (const std::string& part : parts) {
    const int in = ::open(part.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
      if (errno == ENOENT || errno == ENOTDIR) continue;  // a part that is not there
      close_keeping_errno(out);
      return false;
    }
    const bool ok = copy_rest(in, out);
    close_keeping_errno(in);
    if (!ok) {
      close_keeping_errno(out);
      return false;
    }
  }
  return ::close(out) == 0;
}

bool rename_replace(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace platform
