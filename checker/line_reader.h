#ifndef TK_CHECKER_LINE_READER_H_
#define TK_CHECKER_LINE_READER_H_

// The checker's own reading of a deck file, line by line as the suite's line reader splits them,
// but on past a Ctrl-Z: the viewer and the deleter stop there, and the checker must see what
// they no longer see to say what a Ctrl-Z inside a deck costs.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "common/console/text_file.h"
#include "common/platform/files.h"

namespace tk::checker {

/// One file read a line at a time, the bytes of a line seen in place where they can be.
class LineReader {
 public:
  /// Opens `path` when it reaches a regular file of at most `most_bytes` bytes; false otherwise
  /// (a device, a fifo, a folder, a larger file). Raises the numbered error of a file that
  /// cannot be opened. The open does not wait, so a fifo is turned down and never holds the
  /// checker, and no more than `most_bytes` are read even from a file that grows meanwhile.
  bool open(const std::string& path,
            std::uint64_t most_bytes = std::numeric_limits<std::uint64_t>::max());

  /// Reads the next line; false at the end of the file. Raises 5 for a line over 32767 bytes.
  /// A Ctrl-Z is a byte of its line, unless it is the file's last byte: that one ends the text.
  bool next();
  /// The line that next read, without its line end and its NUL bytes; valid until next().
  std::string_view text() const { return text_; }
  /// What ended that line.
  LineEnd end() const { return end_; }
  /// True when that line had NUL bytes, which it dropped.
  bool dropped_nul() const { return dropped_nul_; }
  /// True when the file ended in a Ctrl-Z.
  bool ended_at_end_mark() const { return ended_at_end_mark_; }

 private:
  // Reads more of the file into the buffer; false at its physical end.
  bool refill();

  // The buffer starts on a page boundary, as the suite's readers' does: the system copies a
  // file into a buffer that does not start on a 64-byte boundary at a quarter of the speed
  // (bench/README.md). It is not cleared when made: a deck file takes one small read, and
  // only the pages it fills.
  static constexpr std::align_val_t kAlignment{4096};
  struct AlignedDelete {
    void operator()(char* bytes) const { ::operator delete[](bytes, kAlignment); }
  };

  platform::File file_;
  std::unique_ptr<char[], AlignedDelete> buffer_;
  std::size_t size_ = 0;
  std::size_t position_ = 0;
  std::size_t length_ = 0;
  std::uint64_t unread_allowed_ = 0;
  bool ended_ = false;
  bool ended_at_end_mark_ = false;
  std::string copy_;  // a line that a refill cut, or one without NULs
  std::string_view text_;
  LineEnd end_ = LineEnd::kEndOfFile;
  bool dropped_nul_ = false;
};

}  // namespace tk::checker

#endif  // TK_CHECKER_LINE_READER_H_
