// Windows system errors as errno, for the win32 files of this directory
// only: a caller reports a platform failure as perror does on either
// platform.
#pragma once

namespace platform {

// Sets errno for a Windows error code (GetLastError()); an error with no
// near errno value becomes EIO.
void set_errno_from_system_error(unsigned long error);

// The same for GetLastError() itself.
void set_errno_from_last_error();

}  // namespace platform
