#ifndef TK_COMMON_ERROR_H_
#define TK_COMMON_ERROR_H_

#include <exception>
#include <string>

namespace tk {

/// The numbered errors of the suite's error table that the code raises by name.
enum ErrorCode : int {
  kIllegalFunctionCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kOutOfStringSpace = 14,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kBadFileMode = 54,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kFileAlreadyExists = 58,
  kDiskFull = 61,
  kInputPastEndOfFile = 62,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kDeviceUnavailable = 68,
  kPermissionDenied = 70,
  kDiskNotReady = 71,
  kDiskMediaError = 72,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

/// A numbered error: interrupts the current step and goes to the program's error trap.
class Error : public std::exception {
 public:
  /// An error with its number and, for a failed system call, the errno that caused it (0 if none).
  explicit Error(int code, int system_errno = 0) noexcept;
  /// The error's number in the error table.
  int code() const noexcept { return code_; }
  /// The errno of the failed system call, 0 when the error did not come from one.
  int system_errno() const noexcept { return system_errno_; }
  /// The table's message for the number, such as "Disk full".
  const char* what() const noexcept override;

 private:
  int code_;
  int system_errno_;
};

/// The error table's message for a number ("Disk full" for 61); "Unprintable error" when unknown.
const char* error_message(int code) noexcept;

/// The error number for an errno from opening, reading or writing the file `path`.
int error_code_for_errno(int system_errno, const std::string& path);

/// Raises the numbered error that stands for `system_errno` on `path`.
[[noreturn]] void throw_system_error(int system_errno, const std::string& path);

/// Ends the program at once with an exit status, after its stop report has been shown.
struct Stop {
  /// The exit status that the program returns to the system.
  int status = 1;
};

}  // namespace tk

#endif  // TK_COMMON_ERROR_H_
