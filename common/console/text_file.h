#ifndef TK_COMMON_CONSOLE_TEXT_FILE_H_
#define TK_COMMON_CONSOLE_TEXT_FILE_H_

// The programs' text files, each open on a channel 1..3: the modes they open in, buffered writing
// with its column, the line readers and how a line ended. Every failure is a numbered error.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace tk {

/// How a text file is opened on its channel.
enum class FileMode {
  kInput,   // the file must exist (53 otherwise)
  kOutput,  // created, or emptied if it exists
  kAppend,  // created if missing; writing goes on after the last byte, or at a Ctrl-Z in the
            // last 128 bytes, which cuts the file there
  kNew,     // created; nothing of that name may exist yet, not even a link (58 otherwise)
};

/// What ended the line that read_line returned last.
enum class LineEnd : unsigned char {
  kCrLf,       // a carriage return and a line feed
  kCr,         // a carriage return alone
  kLf,         // a line feed alone
  kEndOfFile,  // the physical end of the file, with no line end before it
  kEndMark,    // a Ctrl-Z, which ends the text
};

/// The highest channel number a program uses.
inline constexpr int kMaxChannel = 3;

/// The longest line an input channel reads; one byte more is error 5.
inline constexpr std::size_t kMaxLineLength = 32767;

/// The size of an input channel's read buffer at its largest: the most of a file held at once.
inline constexpr std::size_t kReadBufferSize = 256 * 1024;
/// The size of an input channel's first read; each read that fills the buffer makes the next one
/// four times larger, up to kReadBufferSize, so that a deck file takes one small read and a
/// huge file is read in large pieces.
inline constexpr std::size_t kFirstReadSize = 16 * 1024;

/// The program's text files, each open under a channel number 1..3.
class TextFiles {
 public:
  TextFiles() = default;
  TextFiles(const TextFiles&) = delete;
  TextFiles& operator=(const TextFiles&) = delete;
  /// Closes every channel without raising errors.
  ~TextFiles();

  /// Opens `name` exactly as given on `channel`; raises the numbered error of a failure, and 55
  /// when a file opened for writing or appending is already open on any channel.
  void open(const std::string& name, FileMode mode, int channel);
  /// Opens `name` as open does; false, with the channel left closed, where open would raise 53.
  bool open_if_found(const std::string& name, FileMode mode, int channel);
  /// Opens `name` for reading as open does, but only when it reaches a regular file of at most
  /// `most_bytes` bytes. Through links or not. False, with the channel left closed, for anything
  /// else: a device or a fifo may never end, or hold the reading for ever. The open does not
  /// wait, and no more than `most_bytes` are read even from a file that grows meanwhile.
  bool open_regular(const std::string& name, int channel,
                    std::uint64_t most_bytes = std::numeric_limits<std::uint64_t>::max());
  /// Opens one of the program's own files of a fixed name as open does, but only a regular file:
  /// anything else of that name (a fifo, a device) is refused with 75 before a byte is written
  /// or read, as it could hold the program for ever, or feed it without end.
  void open_own(const std::string& name, FileMode mode, int channel);
  /// Writes out pending text and closes the channel; closing a channel that is not open does
  /// nothing. Raises the numbered error when the pending text cannot be written.
  void close(int channel);
  /// Closes every open channel; raises the first failure after closing them all.
  void close_all();
  /// Closes every open channel and ignores failures (for the end of a stopped program).
  void close_all_quietly() noexcept;
  /// True when `channel` is open.
  bool is_open(int channel) const;
  /// True when the file that `name` reaches is open on some channel, under whatever name.
  bool is_file_open(const std::string& name) const;

  /// Writes bytes to a channel opened for writing or appending; raises 61 and the like on failure.
  void write(int channel, std::string_view bytes);
  /// The current column of a written channel: CR sets it to 0, printable bytes advance it.
  int column(int channel) const;

  /// True when the next byte of an input channel is its physical end or a Ctrl-Z.
  bool at_end_of_file(int channel);
  /// Reads one line of an input channel: it ends at CR LF, at a CR alone or at an LF alone;
  /// NUL bytes are dropped; a Ctrl-Z ends the file. Raises 62 past the end, 5 over 32767 bytes.
  std::string read_line(int channel);
  /// Reads lines of an input channel as read_line does until one holds `text` (which holds no
  /// CR, LF, NUL or Ctrl-Z): true with the channel after that line, false at the end of the file.
  /// Raises 5 over 32767 bytes, as read_line does.
  bool skip_past_line_holding(int channel, std::string_view text);
  /// What ended the line that read_line last returned on an input channel.
  LineEnd last_line_end(int channel) const;
  /// True when the line that read_line last returned had NUL bytes, which it dropped.
  bool last_line_dropped_nul(int channel) const;
  /// True when the text of an input channel has ended at a Ctrl-Z rather than at the file's end.
  bool ended_at_end_mark(int channel) const;

 private:
  struct Channel;
  Channel& channel_at(int channel);
  const Channel& channel_at(int channel) const;
  Channel& input_channel(int channel);
  bool refill(Channel& file);
  /// Which files an open may answer with false instead of opening or raising.
  enum class Opening { kAnyFile, kRegularOnly, kIfFound, kOwnFile };
  bool open_channel(const std::string& name, FileMode mode, int channel, Opening opening,
                    std::uint64_t most_bytes = std::numeric_limits<std::uint64_t>::max());
  std::array<Channel*, kMaxChannel + 1> channels_{};
};

}  // namespace tk

#endif  // TK_COMMON_CONSOLE_TEXT_FILE_H_
