#ifndef TK_COMMON_DECK_FILE_BYTES_H_
#define TK_COMMON_DECK_FILE_BYTES_H_

// Whole files as bytes: reading one, comparing one with the bytes it should hold and putting one
// back as it was, for a step that must check what a command did or undo what a failure left.

#include <optional>
#include <string>
#include <string_view>

namespace tk {

/// The bytes of `name`, or nothing when it does not exist; raises the error of a failed read.
/// Only a regular file is read: anything else is refused with 75, as it may never end.
std::optional<std::string> read_file_bytes(const std::string& name);

/// True when the regular file `name` holds exactly `bytes`.
/// False when it cannot be read. Reads a buffer at a time.
bool file_holds(const std::string& name, std::string_view bytes);

/// Puts `name` back to `bytes` (length and content), or removes it when `bytes` holds nothing.
/// Raises the error of a failed write, and 75 for anything but a regular file, which has no bytes
/// to put back. The file is never emptied first: the bytes are written
/// over it and it is then cut to their length, so a file that only grew since (an appended key)
/// holds its old bytes at every moment.
void put_back_file(const std::string& name, const std::optional<std::string>& bytes);

}  // namespace tk

#endif  // TK_COMMON_DECK_FILE_BYTES_H_
