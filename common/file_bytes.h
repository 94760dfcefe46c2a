#ifndef TK_COMMON_FILE_BYTES_H_
#define TK_COMMON_FILE_BYTES_H_

// Whole files as bytes: reading one, comparing two and putting one back as it was, for a step
// that must undo what a failure left behind.

#include <optional>
#include <string>

namespace tk {

/// The bytes of `name`, or nothing when it does not exist; raises the error of a failed read.
std::optional<std::string> read_file_bytes(const std::string& name);

/// True when the files `a` and `b` both exist and hold the same bytes.
bool same_bytes(const std::string& a, const std::string& b);
// False when either cannot be read. Reads a buffer at a time, so memory stays bounded whatever
// their size.

/// Puts `name` back to `bytes` (length and content), or removes it when `bytes` holds nothing.
void put_back_file(const std::string& name, const std::optional<std::string>& bytes);
// Raises the error of a failed write.

}  // namespace tk

#endif  // TK_COMMON_FILE_BYTES_H_
