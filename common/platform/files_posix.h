#ifndef TK_COMMON_PLATFORM_FILES_POSIX_H_
#define TK_COMMON_PLATFORM_FILES_POSIX_H_

// What the POSIX files of the platform layer share about failures: which numbered error each
// errno of the system stands for (the Windows twins map the system's codes in win32_helpers.h).

#include <string>

namespace tk::platform {

/// The error number for an errno from opening, reading or writing the file `path`.
int error_code_for_errno(int system_errno, const std::string& path);

/// Raises the numbered error that stands for `system_errno` on `path`, keeping the errno.
[[noreturn]] void throw_system_error(int system_errno, const std::string& path);

}  // namespace tk::platform

#endif  // TK_COMMON_PLATFORM_FILES_POSIX_H_
