#ifndef TK_COMMON_PLATFORM_WIN32_HELPERS_H_
#define TK_COMMON_PLATFORM_WIN32_HELPERS_H_

// What the Windows twins of the platform layer share: the suite's names and texts are UTF-8
// bytes, the system's wide API takes UTF-16, and the one conversion between them is here; the
// system's error codes (GetLastError) become the suite's numbered errors here too.

#include <cstdint>
#include <string>
#include <string_view>

namespace tk::platform::win32 {

/// `text` (UTF-8) in UTF-16 for the wide API; raises 64 for bytes that are not UTF-8 and for a
/// NUL byte, which the system would take for the end of the name.
std::wstring wide(std::string_view text);

/// `text` (UTF-16) in UTF-8; a lone surrogate, which UTF-8 cannot carry, becomes U+FFFD.
std::string narrow(std::wstring_view text);

/// The numbered error that the system's error code `code` (from GetLastError) stands for.
int error_code_for_windows_error(std::uint32_t code);

/// Raises the numbered error for `code`, keeping the code itself for the message.
[[noreturn]] void throw_windows_error(std::uint32_t code);

/// Raises the numbered error for the calling thread's last error code.
[[noreturn]] void throw_last_error();

}  // namespace tk::platform::win32

#endif  // TK_COMMON_PLATFORM_WIN32_HELPERS_H_
