#ifndef TK_COMMON_PLATFORM_SYSTEM_ERROR_POSIX_H_
#define TK_COMMON_PLATFORM_SYSTEM_ERROR_POSIX_H_

// Which numbered error each errno of the system stands for, for the POSIX files of the platform
// layer; the Windows twins map the system's error codes in win32_helpers.h.

#include <string>

namespace tk::platform {

/// The error number for an errno from opening, reading or writing the file `path`.
int error_code_for_errno(int system_errno, const std::string& path);

/// Raises the numbered error that stands for `system_errno` on `path`, keeping the errno.
[[noreturn]] void throw_system_error(int system_errno, const std::string& path);

}  // namespace tk::platform

#endif  // TK_COMMON_PLATFORM_SYSTEM_ERROR_POSIX_H_
