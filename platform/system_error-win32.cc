/*
 * Sorts Windows error codes into a few errno values with one switch, which both functions share.
 */
#include "platform/system_error-win32.h"

#include <windows.h>

#include <cerrno>

namespace platform {

void set_errno_from_system_error(unsigned long error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      errno = ENOENT;
      break;
    case ERROR_ACCESS_DENIED:
    // A file another process holds open, or a locked part of it, counts as refused access.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
      errno = EACCES;
      break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      errno = ENOSPC;
      break;
    case ERROR_FILENAME_EXCED_RANGE:
      errno = ENAMETOOLONG;
      break;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      errno = EEXIST;
      break;
    default:
      errno = EIO;
      break;
  }
}

// Call this straight after the failing call, since another Windows call may replace the last
// error.
void set_errno_from_last_error() { set_errno_from_system_error(GetLastError()); }

}  // namespace platform
