// File status, paths, the working directory and the environment.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <vector>

#include "platform/platform.h"

namespace platform {

// PATH_MAX counts the closing NUL, so the longest path has one character less.
std::size_t path_limit() { return PATH_MAX; }

// True for folders and devices too. stat follows links, so a link to nothing gives false.
bool file_status_ok(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0;
}

bool reopen_stdout(const std::string& path) { return std::freopen(path.c_str(), "w", stdout) != nullptr; }

// When stat fails the stamp goes back as it was constructed; exists is set only after a stat that
// worked. device and index together tell which file it is, whatever its path.
FileStamp file_stamp(const std::string& path) {
  FileStamp stamp;
  struct stat status;
  if (::stat(path.c_str(), &status) != 0) return stamp;
  stamp.exists = true;
  stamp.device = static_cast<std::uint64_t>(status.st_dev);
  stamp.index = static_cast<std::uint64_t>(status.st_ino);
  stamp.size = static_cast<std::int64_t>(status.st_size);
  // Nanoseconds since 1970: 2 s and 5 ns give 2000000005.
  stamp.modified = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
  return stamp;
}

bool is_directory(const std::string& path) {
  struct stat status;
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool current_directory(std::string& directory) {
  std::vector<char> buffer(path_limit());
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return false;
  directory = buffer.data();
  return true;
}

// Lexical, as _fullpath is: the path need not exist and symbolic links are
// not followed. An empty path is the working directory itself.
bool absolute_path(const std::string& path, std::string& absolute) {
  std::string joined;
  if (!path.empty() && path[0] == '/') {
    joined = path;
  } else {
    if (!current_directory(joined)) return false;
    if (!path.empty()) joined += "/" + path;
  }

  std::vector<std::string> components;
  std::string::size_type start = 0;
  // Takes the text between slashes piece by piece. "/a/b/../c" pushes a and b, drops b at "..",
  // then pushes c, giving "/a/c". Empty pieces, from a leading, doubled or trailing slash, are
  // skipped.
  while (start <= joined.size()) {
    std::string::size_type end = joined.find('/', start);
    if (end == std::string::npos) end = joined.size();
    const std::string component = joined.substr(start, end - start);
    if (component == "..") {
      if (!components.empty()) components.pop_back();  // "/.." is "/"
    } else if (!component.empty() && component != ".") {
      components.push_back(component);
    }
    start = end + 1;
  }

  std::string result;
  for (const std::string& component : components) result += "/" + component;
  // A trailing separator stays, as _fullpath keeps it.
  if (result.empty() || (!path.empty() && path.back() == '/')) result += "/";
  // One more for the closing NUL. The limit applies to the folded path, and absolute is assigned
  // only after this check, so a failure leaves it unchanged.
  if (result.size() + 1 > path_limit()) return false;
  absolute = result;
  return true;
}

// Opens without O_TRUNC, and fdopen does not cut the file either, so old content stays beyond what
// is written. The stream therefore has to be closed with close_rewrite, which removes that rest.
std::FILE* open_rewrite(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return nullptr;
  std::FILE* file = ::fdopen(fd, "w");
  if (file == nullptr) {
    // The descriptor still belongs to this function when fdopen fails, and close may change errno.
    const int error = errno;
    ::close(fd);
    errno = error;
  }
  return file;
}

// Cuts the file at the stream's position: 40 bytes written over an old 100 leave ftell at 40 and
// st_size at 100, so 60 are cut off. The flush comes first, so that st_size counts what was still
// buffered.
bool close_rewrite(std::FILE* file) {
  bool ok = std::fflush(file) == 0;
  const long length = std::ftell(file);
  struct stat status;
  // Only a regular file has a length to cut; a device or a FIFO is left be.
  if (ok && length >= 0 && ::fstat(::fileno(file), &status) == 0 && S_ISREG(status.st_mode) &&
      status.st_size != length)
    ok = ::ftruncate(::fileno(file), static_cast<off_t>(length)) == 0;
  // fclose stands on the left of && so that the stream is closed even after an earlier failure.
  return std::fclose(file) == 0 && ok;
}

std::string text_file_bytes(const std::string& text) { return text; }

std::size_t last_char_position(const std::string& text, char c) { return text.rfind(c); }

// A variable set to nothing gives true and an empty value; an unset one gives false and leaves
// value alone.
bool get_env(const std::string& name, std::string& value) {
  const char* found = std::getenv(name.c_str());
  if (found == nullptr) return false;
  value = found;
  return true;
}

bool read_file_pieces(const std::string& path, const std::function<void(std::string_view)>& take) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[65536];
  int error = 0;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;  // a folder, say
    if (n <= 0) break;
    take(std::string_view(buffer, std::size_t(n)));
    // A regular file reads short only at its end: no read to see the end.
    if (std::size_t(n) < sizeof buffer) break;
  }
  ::close(fd);
  if (error != 0) errno = error;
  return error == 0;
}

bool read_small_file(const std::string& path, std::string& bytes) {
  bytes.clear();
  return read_file_pieces(path, [&](std::string_view piece) { bytes.append(piece); });
}

bool make_directory(const std::string& path) {
  // A folder made already is only looked up: mkdir takes the parent's lock
  // for writing even when it fails, and every case of a sweep asks for its
  // subfolder.
  if (is_directory(path)) return true;
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  const int error = errno;  // the status query below may change it
  if (is_directory(path)) return true;
  errno = error;
  return false;
}

bool remove_directory(const std::string& path) { return ::rmdir(path.c_str()) == 0; }

// Adds to names without clearing it, in the order readdir gives, which is not sorted.
bool list_directory(const std::string& path, std::vector<std::string>& names) {
  DIR* dir = ::opendir(path.c_str());
  if (!dir) return false;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return true;
}

bool is_absolute_path(const std::string& path) { return !path.empty() && path[0] == '/'; }

}  // namespace platform
