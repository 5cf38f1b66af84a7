// The registry read on posix: a registry export file stands in for
// HKEY_LOCAL_MACHINE.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "platform/platform.h"
#include "platform/registry_file.h"

namespace platform {

namespace {

constexpr const char* kDefaultRegistryFile = "/etc/korva/registry.reg";
// Far beyond any export of a few keys; a larger file is read only this far
// and so holds fewer keys.
constexpr std::size_t kMaxRegistryBytes = 16u << 20;

// The file's bytes; empty when it is missing, unreadable or no regular file
// (a FIFO or a device could block the read or never end). status is what
// the open file is.
std::string read_registry_file(const char* path, struct stat& status) {
  std::string contents;
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return contents;
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    char chunk[65536];
    while (contents.size() < kMaxRegistryBytes) {
      const ssize_t got = ::read(fd, chunk, sizeof chunk);
      if (got < 0) {
        contents.clear();
        break;
      }
      if (got == 0) break;
      contents.append(chunk, std::size_t(got));
    }
    if (contents.size() > kMaxRegistryBytes) contents.resize(kMaxRegistryBytes);
  } else {
    status = {};
  }
  ::close(fd);
  return contents;
}

// A run asks the registry several times; the file is read once and then only
// its status is checked. A file changed within the last seconds is read
// again at every call, as a change inside one tick of the file clock would
// leave its status as it was.
struct RegistryCache {
  bool valid = false;
  std::string path;
  struct stat status {};
  std::string contents;
};
RegistryCache Cache;

constexpr time_t kSettledSeconds = 2;

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
         a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

const std::string& registry_contents(const char* path) {
  struct stat status;
  if (::stat(path, &status) != 0 || !S_ISREG(status.st_mode)) {
    Cache = RegistryCache();
    return Cache.contents;
  }
  if (Cache.valid && Cache.path == path && same_file(Cache.status, status)) return Cache.contents;
  struct stat opened {};
  Cache.contents = read_registry_file(path, opened);
  Cache.path = path;
  Cache.status = opened;
  const time_t now = ::time(nullptr);
  Cache.valid = S_ISREG(opened.st_mode) && same_file(opened, status) &&
                opened.st_mtim.tv_sec + kSettledSeconds < now && opened.st_ctim.tv_sec + kSettledSeconds < now;
  return Cache.contents;
}

}  // namespace

std::string registry_file_name() {
  const char* named = std::getenv("KORVA_REGISTRY");
  return named != nullptr ? named : kDefaultRegistryFile;
}

bool registry_read_hklm(const std::string& key_path, const std::string& value_name, std::size_t size,
                        std::string& value) {
  const std::string& contents = registry_contents(registry_file_name().c_str());
  std::string found;
  if (!registry_file_lookup(contents, key_path, value_name, found)) return false;
  // As RegQueryValueExA: the text and its terminator must fit the offered size.
  if (found.size() + 1 > size) return false;
  value = found;
  return true;
}

}  // namespace platform
