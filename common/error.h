#ifndef TK_COMMON_ERROR_H_
#define TK_COMMON_ERROR_H_

// The suite's numbered errors: the table of numbers and messages, and the one exception type that
// carries a number. Which number a system's error code stands for is the platform layer's rule.

#include <exception>
#include <string>

namespace tk {

/// One entry of the error table: a number and its message; it stands for its number.
struct NumberedError {
  /// The error's number.
  int code;
  /// The message shown for the number, such as "Disk full".
  const char* message;
  /// The number, so that an entry is raised and compared as its number.
  constexpr operator int() const { return code; }
};

/// The entries of the error table, each number and message written once, here.
inline constexpr NumberedError kIllegalFunctionCall{5, "Illegal function call"};
inline constexpr NumberedError kOverflow{6, "Overflow"};
inline constexpr NumberedError kOutOfMemory{7, "Out of memory"};
inline constexpr NumberedError kOutOfStringSpace{14, "Out of string space"};
inline constexpr NumberedError kBadFileNameOrNumber{52, "Bad file name or number"};
inline constexpr NumberedError kFileNotFound{53, "File not found"};
inline constexpr NumberedError kBadFileMode{54, "Bad file mode"};
inline constexpr NumberedError kFileAlreadyOpen{55, "File already open"};
inline constexpr NumberedError kDeviceIoError{57, "Device I/O error"};
inline constexpr NumberedError kFileAlreadyExists{58, "File already exists"};
inline constexpr NumberedError kDiskFull{61, "Disk full"};
inline constexpr NumberedError kInputPastEndOfFile{62, "Input past end of file"};
inline constexpr NumberedError kBadFileName{64, "Bad file name"};
inline constexpr NumberedError kTooManyFiles{67, "Too many files"};
inline constexpr NumberedError kDeviceUnavailable{68, "Device unavailable"};
inline constexpr NumberedError kPermissionDenied{70, "Permission denied"};
inline constexpr NumberedError kDiskNotReady{71, "Disk not ready"};
inline constexpr NumberedError kDiskMediaError{72, "Disk-media error"};
inline constexpr NumberedError kPathFileAccessError{75, "Path/File access error"};
inline constexpr NumberedError kPathNotFound{76, "Path not found"};

/// The whole error table, in the order of its numbers.
inline constexpr NumberedError kErrorTable[] = {
    kIllegalFunctionCall,
    kOverflow,
    kOutOfMemory,
    kOutOfStringSpace,
    kBadFileNameOrNumber,
    kFileNotFound,
    kBadFileMode,
    kFileAlreadyOpen,
    kDeviceIoError,
    kFileAlreadyExists,
    kDiskFull,
    kInputPastEndOfFile,
    kBadFileName,
    kTooManyFiles,
    kDeviceUnavailable,
    kPermissionDenied,
    kDiskNotReady,
    kDiskMediaError,
    kPathFileAccessError,
    kPathNotFound,
};

/// A numbered error: interrupts the current step and goes to the program's error trap.
class Error : public std::exception {
 public:
  /// An error with its number and, for a failed system call, the system's code for the failure
  /// (errno, or GetLastError on Windows; 0 if none).
  explicit Error(int code, int system_code = 0) noexcept;
  /// The error's number in the error table.
  int code() const noexcept { return code_; }
  /// The system's code for the failed call, 0 when the error did not come from one.
  int system_code() const noexcept { return system_code_; }
  /// The table's message for the number, such as "Disk full".
  const char* what() const noexcept override;

 private:
  int code_;
  int system_code_;
};

/// The error table's message for a number ("Disk full" for 61); "Unprintable error" when unknown.
const char* error_message(int code) noexcept;

/// True when the error table has an entry for `code`.
bool is_in_error_table(int code) noexcept;

/// Runs `action` where a missing file is expected: false when it raised "File not found" (53),
/// which the caller then answers itself; true when it ran. Every other error goes on up.
template <typename Action>
bool ran_with_file_found(Action&& action) {
  try {
    action();
  } catch (const Error& error) {
    if (error.code() != kFileNotFound) throw;
    return false;
  }
  return true;
}

/// Ends the program at once with an exit status, after its stop report has been shown.
struct Stop {
  /// The exit status that the program returns to the system.
  int status = 1;
};

}  // namespace tk

#endif  // TK_COMMON_ERROR_H_
