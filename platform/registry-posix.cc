// The registry read on posix: a registry export file stands in for
// HKEY_LOCAL_MACHINE.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/platform.h"
#include "platform/registry_file.h"

namespace platform {

namespace {

constexpr const char* kDefaultRegistryFile = "/etc/korva/registry.reg";
// Far beyond any export of a few keys; a larger file is read only this far
// and so holds fewer keys.
constexpr std::size_t kMaxRegistryBytes = 16u << 20;

// The file's bytes; empty when it is missing, unreadable or no regular file
// (a FIFO or a device could block the read or never end).
std::string read_registry_file(const char* path) {
  std::string contents;
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return contents;
  struct stat status;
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
  }
  ::close(fd);
  return contents;
}

}  // namespace

bool registry_read_hklm(const std::string& key_path, const std::string& value_name, std::size_t size,
                        std::string& value) {
  const char* named = std::getenv("KORVA_REGISTRY");
  const std::string contents = read_registry_file(named != nullptr ? named : kDefaultRegistryFile);
  std::string found;
  if (!registry_file_lookup(contents, key_path, value_name, found)) return false;
  // As RegQueryValueExA: the text and its terminator must fit the offered size.
  if (found.size() + 1 > size) return false;
  value = found;
  return true;
}

}  // namespace platform
