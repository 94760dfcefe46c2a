#ifndef TK_COMMON_ERROR_H_
#define TK_COMMON_ERROR_H_

// The suite's numbered errors: the table of numbers, messages and the words that tell a person
// what happened, and the one exception type that carries a number. Which number a system's error
// code stands for is the platform layer's rule.

#include <cstddef>
#include <exception>
#include <string>

namespace tk {

/// One entry of the error table: a number, its message and its words; it stands for its number.
struct NumberedError {
  /// The error's number.
  int code;
  /// The message shown for the number, such as "Disk full".
  const char* message;
  /// One sentence or two for a person: what went wrong and, where there is something, what to do.
  const char* words;
  /// The number, so that an entry is raised and compared as its number.
  constexpr operator int() const { return code; }
};

/// The entries of the error table, each number and message written once, here.
inline constexpr NumberedError kIllegalFunctionCall{
    5, "Illegal function call",
    "The program could not do what it was asked to: a command could not be started, or a file "
    "holds a line too long to read."};
inline constexpr NumberedError kOverflow{
    6, "Overflow", "A number is too large: a card is typed as 201 to 362 or as A1H to A162H."};
inline constexpr NumberedError kOutOfMemory{
    7, "Out of memory",
    "The system has too little memory for the program; close other programs and try again."};
inline constexpr NumberedError kOutOfStringSpace{14, "Out of string space",
                                                 "A text grew too long for the program to hold."};
inline constexpr NumberedError kBadFileNameOrNumber{
    52, "Bad file name or number",
    "The program used a file in a way it may not; the files are left as they were."};
inline constexpr NumberedError kFileNotFound{
    53, "File not found",
    "The file does not exist: check its name and the folder the program runs in."};
inline constexpr NumberedError kBadFileMode{
    54, "Bad file mode",
    "The program used a file in a way it may not; the files are left as they were."};
inline constexpr NumberedError kFileAlreadyOpen{
    55, "File already open",
    "The file is one that the program is using already; copy it to another name and type that "
    "name."};
inline constexpr NumberedError kDeviceIoError{
    57, "Device I/O error",
    "A file could not be read or written, or a copy did not give back its bytes; check the disk "
    "and try again."};
inline constexpr NumberedError kFileAlreadyExists{
    58, "File already exists",
    "A file of that name exists already, and it is not written over; choose another name."};
inline constexpr NumberedError kDiskFull{
    61, "Disk full",
    "The disk is full, or a file has reached the size the system allows; make room and try again."};
inline constexpr NumberedError kInputPastEndOfFile{
    62, "Input past end of file",
    "A file ended before the program had read what it needed from it."};
inline constexpr NumberedError kBadFileName{
    64, "Bad file name",
    "The system does not take the file name as it was typed; type it without control characters."};
inline constexpr NumberedError kTooManyFiles{
    67, "Too many files",
    "The system has too many files open; close other programs and try again."};
inline constexpr NumberedError kDeviceUnavailable{
    68, "Device unavailable",
    "The name is that of a device that cannot be used as a file; type the name of a plain file."};
inline constexpr NumberedError kPermissionDenied{
    70, "Permission denied",
    "The system refused to let the program read or write a file; check who may read and write the "
    "file and its folder."};
inline constexpr NumberedError kDiskNotReady{
    71, "Disk not ready", "The disk is not ready; check that it is in place and try again."};
inline constexpr NumberedError kDiskMediaError{
    72, "Disk-media error",
    "The disk could not be read or written; copy your files to another disk."};
inline constexpr NumberedError kPathFileAccessError{
    75, "Path/File access error",
    "The name is that of a folder, or the file cannot be reached as named; type the name of a "
    "file."};
inline constexpr NumberedError kPathNotFound{
    76, "Path not found",
    "A folder in the name does not exist: check the folders of the name as typed."};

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

/// What an error's words tell beyond its number, where the place that raises it knows more.
enum class ErrorCase : unsigned char {
  kNumberOnly,         // the words of the number in the table
  kNameTooLongToCopy,  // a deck file name that no copy command can carry: its length, the limit
  kNameCharacter,      // a deck file name that holds a character no copy command can carry
};

/// A numbered error: interrupts the current step and goes to the program's error trap.
class Error : public std::exception {
 public:
  /// An error with its number and, for a failed system call, the system's code for the failure
  /// (errno, or GetLastError on Windows; 0 if none).
  explicit Error(int code, int system_code = 0) noexcept;
  /// An error whose words tell `error_case`, with the figures that the words name.
  Error(int code, ErrorCase error_case, std::size_t first, std::size_t second = 0) noexcept;
  /// The error's number in the error table.
  int code() const noexcept { return code_; }
  /// The system's code for the failed call, 0 when the error did not come from one.
  int system_code() const noexcept { return system_code_; }
  /// The table's message for the number, such as "Disk full".
  const char* what() const noexcept override;
  /// What the error's words tell.
  ErrorCase error_case() const noexcept { return case_; }
  /// The first figure of the case (a length, a character), 0 when it has none.
  std::size_t first_figure() const noexcept { return first_; }
  /// The second figure of the case (a limit), 0 when it has none.
  std::size_t second_figure() const noexcept { return second_; }

 private:
  int code_;
  int system_code_;
  ErrorCase case_ = ErrorCase::kNumberOnly;
  std::size_t first_ = 0;
  std::size_t second_ = 0;
};

/// Error 5 for a deck file name of `length` characters, where the copy commands carry `limit`.
Error name_too_long_to_copy(std::size_t length, std::size_t limit) noexcept;

/// Error 64 for a deck file name that holds `character`, which no copy command can carry.
Error name_character_not_copyable(char character) noexcept;

/// The words for `error`: one line that tells a person what happened and what to do.
std::string error_words(const Error& error);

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
