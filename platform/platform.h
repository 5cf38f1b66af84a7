// The operations korva needs from the operating system. Everything above this
// header is portable; the -posix.cc and -win32.cc files of this directory,
// one of each pair built per platform, are the only places that include
// <windows.h>, <unistd.h> and their kin.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The separator of installation file names and of the paths korva composes.
// Network (UNC) working directories, \\host\share, exist on Windows only;
// a posix directory name may hold backslashes.
// On Windows the names of the devices (CON, AUX, COM1...) open the device
// in every directory, with any extension.
#ifdef _WIN32
constexpr char kNativeSeparator = '\\';
constexpr bool kNetworkDirectories = true;
constexpr bool kDeviceNames = true;
#else
constexpr char kNativeSeparator = '/';
constexpr bool kNetworkDirectories = false;
constexpr bool kDeviceNames = false;
#endif

// MAX_PATH (260) on Windows, PATH_MAX (4096) on posix, terminator included.
std::size_t path_limit();

// --- Errors ------------------------------------------------------------------

// Why an operation failed is one number on either platform: the C runtime's
// errno values, into which the win32 files fold the system's own errors
// (system_error-win32.cc), so that a failure is told in the same words on
// both. Above this directory a reason is only ever had from here.

// The reason the last failed operation of this thread left, those of this
// header and the C library's files alike.
int last_error();
// The system's words for an error, as perror prints them: "No such file or
// directory". Safe on any thread: the records are read on several.
std::string error_text(int error);
// perror's report of error: the prefix, ": ", its words and a line end on
// the standard error stream, written as perror writes it.
void report_error(const char* prefix, int error);
// The reason for a path longer than path_limit().
extern const int kNameTooLong;

// --- Files and directories -------------------------------------------------

// True when the file-status query on the path succeeds (a directory counts).
bool file_status_ok(const std::string& path);
// True when the file-status query succeeds and names a directory.
bool is_directory(const std::string& path);

// Reads a file from its start, giving take each piece as it comes (at most
// 64 KiB), with as few system calls as may be and no C library stream: the
// streams share one lock in the process, which many threads reading files
// at once wait for. False when it cannot be opened or read, with
// last_error() saying why ("Is a directory" for a directory, on either
// platform).
bool read_file_pieces(const std::string& path, const std::function<void(std::string_view)>& take);
// Reads a whole small file so (a record is read for every case of a sweep).
bool read_small_file(const std::string& path, std::string& bytes);

// Creates a directory; true when it exists afterwards. False with the
// system's reason in last_error() (a file of that name: "File exists").
bool make_directory(const std::string& path);
// Removes an empty directory; false when it cannot.
bool remove_directory(const std::string& path);
// The names in a directory, without "." and "..", in no particular order;
// false when it cannot be read.
bool list_directory(const std::string& path, std::vector<std::string>& names);
// True for a path that does not depend on the working directory (posix: a
// leading "/"; Windows: a drive or a leading separator).
bool is_absolute_path(const std::string& path);
// True where file names compare without regard to case.
#ifdef _WIN32
constexpr bool kNamesIgnoreCase = true;
#else
constexpr bool kNamesIgnoreCase = false;
#endif

// The absolute form of a path: relative paths joined to the working
// directory, "." and ".." folded, the path need not exist. False when no
// absolute form of fewer than path_limit() characters can be had.
bool absolute_path(const std::string& path, std::string& absolute);

// The process's current directory; false when it cannot be read within
// path_limit() characters.
bool current_directory(std::string& directory);

// The position of the last character c in text, or std::string::npos. On
// Windows the search steps over the double-byte characters of the process's
// multibyte code page (_mbsrchr), so a trail byte is never taken for c; on
// posix it is a byte search, exact for UTF-8.
std::size_t last_char_position(const std::string& text, char c);

// Opens a text file for writing from its start, as fopen(path, "w") does, and
// close_rewrite closes it with exactly what was written. On posix an existing
// file is written over in place and cut to length at the close, rather than
// emptied first: ext4 flushes a file that was emptied and written again as it
// is closed, which costs far more than the few bytes of a run file.
std::FILE* open_rewrite(const std::string& path);
// False when the file could not be written whole.
bool close_rewrite(std::FILE* file);

// The bytes a text written to a file opened in text mode leaves there: on
// Windows each "\n" becomes "\r\n", on posix the text itself.
std::string text_file_bytes(const std::string& text);

// Reopens standard output for writing in text mode onto path, created or
// emptied, as freopen does. On Windows the file may be renamed while other
// processes still hold it (a crash handler started for the engine keeps the
// inherited handle open a while after the engine has ended). False when it
// cannot be opened.
bool reopen_stdout(const std::string& path);

// Copies a file, replacing the target (written beside it and renamed into
// place on posix; CopyFileA on Windows). False when the copy failed.
bool copy_file_replace(const std::string& from, const std::string& to);

// Writes the parts that exist, in order and byte for byte, into target
// (created or emptied). False, with last_error() set, when target cannot be
// written.
bool concatenate_files(const std::vector<std::string>& parts, const std::string& target);

// Renames a file, replacing an existing target. False on failure.
bool rename_replace(const std::string& from, const std::string& to);

// What tells one state of a file from another: which file it is (device and
// file number), its size and its modification time. A file that is not
// there has the stamp of no file.
struct FileStamp {
  bool exists = false;
  std::uint64_t device = 0;
  std::uint64_t index = 0;
  std::int64_t size = 0;
  std::int64_t modified = 0;  // in the platform's finest unit
  bool operator==(const FileStamp&) const = default;
};
FileStamp file_stamp(const std::string& path);

// --- Environment -----------------------------------------------------------

// The value of an environment variable; false when it is not defined.
bool get_env(const std::string& name, std::string& value);

// --- Registry (HKEY_LOCAL_MACHINE, read only) --------------------------------

// Reads the string value value_name of key_path under HKEY_LOCAL_MACHINE,
// offering size bytes as RegQueryValueExA does: a value that needs more
// (terminator included) fails. On posix the registry is the export file named
// by KORVA_REGISTRY (default /etc/korva/registry.reg).
bool registry_read_hklm(const std::string& key_path, const std::string& value_name,
                        std::size_t size, std::string& value);
// The file registry_read_hklm reads on posix (KORVA_REGISTRY, or the
// default); empty on Windows, where the registry is the system's own.
std::string registry_file_name();

// --- User and host ----------------------------------------------------------

// The logon name of the user running korva; false when there is none.
bool user_name(std::string& name);
// The name of this host; "localhost" when it cannot be had.
std::string host_name();
long long process_id();
// True when a process of that id exists on this host.
bool process_alive(long long pid);
// When the process of that id started, in seconds since 1970 (/proc on posix,
// GetProcessTimes on Windows); false when it cannot be had.
bool process_start_time(long long pid, std::int64_t& start);

// --- This process ----------------------------------------------------------

// The number of processors this process may use (at least 1).
unsigned processor_count();
// For a thread that opens and closes many files: on Linux it takes a table
// of open files of its own, so that its opens and closes do not queue with
// other threads' on the lock of the process's one table; elsewhere it does
// nothing. Such a thread uses only the files it opens itself.
void own_open_file_table();
// The full path of this process's own program file; empty when unknown.
std::string own_program_file();
// Gives the system back the memory the allocator holds free: what threads
// freed is kept in each thread's heap otherwise (glibc's malloc_trim; the C
// runtime's _heapmin on Windows).
void release_free_memory();
// True when standard output is a terminal (a console on Windows).
bool output_is_terminal();
// The absolute path of the file standard output writes to, when it is a
// file (a redirection) whose name the system gives and that name still
// leads to it (posix: /proc/self/fd/1; Windows: GetFinalPathNameByHandle,
// "Z:\..." under Wine); false for a terminal, a pipe, a device, a file
// deleted since, or a handle the system cannot name (under Wine, one that a
// posix shell gave).
bool standard_output_file(std::string& path);
// True when what this process prints is shown as UTF-8, a character of
// several bytes in one column: always on posix; on Windows when the
// console's output code page is 65001 (with no console, as when Wine runs
// a program whose output goes to a file, the ANSI code page, which names
// its files). Any other code page shows a byte in a column, a double-byte
// character in two.
bool output_is_utf8();
// Seconds on a clock that only moves forward.
double monotonic_seconds();
// Seconds since 1970-01-01 00:00:00 UTC, to the millisecond or finer.
double clock_seconds();

// --- Low-level binary files (the time file) ---------------------------------

enum class OpenMode {
  read_write,             // existing file, read and write
  write_create_truncate,  // write only, created with read/write permission, emptied
  write_create,           // write only, created with read/write permission, kept as it is
  write_create_append,    // write only, created with read/write permission, appended to
  read_write_create,      // read and write, created with read/write permission, kept as it is
};
// A descriptor, or -1.
int file_open(const std::string& path, OpenMode mode);
long long file_read(int fd, void* buffer, std::size_t count);
long long file_write(int fd, const void* buffer, std::size_t count);
// The new position, or -1. whence is SEEK_SET or SEEK_END.
long long file_seek(int fd, long long offset, int whence);
bool file_truncate(int fd, long long size);
void file_close(int fd);

// Creates path exclusively (fails when it exists) and writes content to it.
enum class CreateResult { created, exists, failed };
CreateResult create_exclusive(const std::string& path, const std::string& content);
// Writes content over the start of an existing file, which keeps its name
// and the rest of its bytes; false when it cannot be opened or written.
bool overwrite_existing(const std::string& path, const std::string& content);

// Waits until this process holds the lock of the whole file open as fd
// (for writing) that one process at a time holds, also across the hosts of
// a shared file system that has locks (posix: fcntl; Windows: LockFileEx).
// It goes with the file's closing, or its process's end, so a holder that
// dies leaves none behind. On posix a close of any other descriptor of the
// file in this process drops it too: the holder opens the file once. False
// when it cannot be had.
bool file_lock(int fd);

// Whole seconds since the file was last modified, 0 for a file stamped
// ahead of the clock; false when its status cannot be read.
bool file_age_seconds(const std::string& path, long long& age);

// --- Time -------------------------------------------------------------------

// Seconds since 1970-01-01 00:00:00 UTC (_time64).
std::int64_t time_now();
// Local calendar time of a time value (_localtime64); false when it cannot be
// converted.
bool local_time(std::int64_t time_value, std::tm& local);

}  // namespace platform
