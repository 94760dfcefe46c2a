// The programs' text files on their channels: opening, buffered writing, and two readers of
// lines. read_line copies one line at a time; skip_past_line_holding, the deck file test, passes
// over whole buffers, because a file named by mistake as the deck file may be a 200 MB video that
// must be turned down at grep's speed (the target of bench/run.sh). Both stand on the one-pass
// vector searches of common/console/byte_search.h; the fuzz targets check the two readers against
// the byte-by-byte model of fuzz/line_model.h, so the fast one cannot drift from the rules.
#include "common/console/text_file.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "common/console/byte_search.h"
#include "common/error.h"
#include "common/platform/files.h"

namespace tk {

namespace {

// Appending looks this far back from the end for a Ctrl-Z that marks the end of the text.
constexpr std::uint64_t kEndMarkWindow = 128;

// Written text is handed to the system in pieces of this size; a huge file never sits in memory.
constexpr std::size_t kBufferSize = 64 * 1024;

// A piece of written text at least this long, with nothing pending before it, goes to the system
// as it is: copying it into the buffer first would only cost.
constexpr std::size_t kDirectWriteSize = 4096;

// The last `byte` of the `size` bytes at `begin`, or nullptr; the byte sought is near the end.
const char* find_last_byte(const char* begin, std::size_t size, char byte) {
  for (const char* p = begin + size; p != begin;) {
    if (*--p == byte) return p;
  }
  return nullptr;
}

// Just after the last CR or LF in [begin, end): the start of the line that holds `end`, when
// `begin` starts a line.
const char* after_last_line_end(const char* begin, const char* end) {
  std::size_t size = static_cast<std::size_t>(end - begin);
  const char* last = find_last_byte(begin, size, kCarriageReturn);
  const char* line_feed = find_last_byte(begin, size, kLineFeed);
  if (last == nullptr || (line_feed != nullptr && line_feed > last)) last = line_feed;
  return last != nullptr ? last + 1 : begin;
}

// Raises 5 when a line in [begin, end) is longer than a line may be; `begin` starts a line,
// `end` ends one or starts one, and no NUL lies between. One look back from the end of each
// stretch of the longest line's length finds where the next stretch starts.
void check_line_lengths(const char* begin, const char* end) {
  while (static_cast<std::size_t>(end - begin) > kMaxLineLength) {
    const char* next = after_last_line_end(begin, begin + kMaxLineLength + 1);
    if (next == begin) throw Error(kIllegalFunctionCall);
    begin = next;
  }
}

// The column after `bytes` are written at `column`: a CR sets it to 0, and each printable byte
// (32 and up) moves it on. Only what follows the last CR counts; the bytes are counted eight at
// a time: adding 0x60 to a byte's low seven bits carries into its high bit from 32 up.
int column_after(int column, std::string_view bytes) {
  if (bytes.empty()) return column;  // its data may be no pointer at all
  const char* last_return = find_last_byte(bytes.data(), bytes.size(), kCarriageReturn);
  if (last_return != nullptr) {
    column = 0;
    bytes.remove_prefix(static_cast<std::size_t>(last_return - bytes.data()) + 1);
  }
  constexpr std::uint64_t kLowSeven = 0x7f7f7f7f7f7f7f7fULL;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  int printable = 0;
  while (bytes.size() >= 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data(), sizeof word);
    std::uint64_t flags = (((word & kLowSeven) + 0x6060606060606060ULL) | word) & kHighBits;
    // One bit per byte, summed by a multiplication into the top byte (popcount would be a call
    // on processors that are not known to have the instruction).
    printable += static_cast<int>(((flags >> 7) * 0x0101010101010101ULL) >> 56);
    bytes.remove_prefix(8);
  }
  for (char byte : bytes) printable += static_cast<unsigned char>(byte) >= 32 ? 1 : 0;
  return column + printable;
}

// The read buffer of an input channel. It starts on a page boundary: the system copies a file
// into a buffer that does not start on a 64-byte boundary at a quarter of the speed, as
// measured here (bench/README.md).
class ReadBuffer {
 public:
  void resize(std::size_t size) {
    bytes_.reset(new (kAlignment) char[size]);
    size_ = size;
  }
  char* data() { return bytes_.get(); }
  std::size_t size() const { return size_; }
  char& operator[](std::size_t at) { return bytes_[at]; }
  char operator[](std::size_t at) const { return bytes_[at]; }

 private:
  static constexpr std::align_val_t kAlignment{4096};
  struct AlignedDelete {
    void operator()(char* bytes) const { ::operator delete[](bytes, kAlignment); }
  };
  std::unique_ptr<char[], AlignedDelete> bytes_;
  std::size_t size_ = 0;
};

}  // namespace

struct TextFiles::Channel {
  platform::File file;
  FileMode mode = FileMode::kInput;
  platform::FileIdentity identity;

  // Written channels: bytes not yet handed to the system. The column is counted only when it
  // is asked for or the bytes leave: `column` stands after the first `counted` of them.
  std::string pending;
  mutable std::size_t counted = 0;
  mutable int column = 0;

  void count_column() const {
    column = column_after(column, std::string_view(pending).substr(counted));
    counted = pending.size();
  }

  // Input channels: the read buffer, and whether the text has ended (at the physical end or at
  // a Ctrl-Z, after which nothing is read).
  ReadBuffer buffer;
  std::size_t position = 0;
  std::size_t length = 0;
  bool ended = false;
  // The most bytes that are still to be read.
  std::uint64_t unread_allowed = std::numeric_limits<std::uint64_t>::max();
  // How the latest line that read_line returned ended, and whether it had NULs.
  LineEnd last_end = LineEnd::kEndOfFile;
  bool dropped_nul = false;
};

TextFiles::~TextFiles() {
  close_all_quietly();
}

TextFiles::Channel& TextFiles::channel_at(int channel) {
  if (channel < 1 || channel > kMaxChannel || channels_[channel] == nullptr) {
    throw Error(kBadFileNameOrNumber);
  }
  return *channels_[channel];
}

const TextFiles::Channel& TextFiles::channel_at(int channel) const {
  if (channel < 1 || channel > kMaxChannel || channels_[channel] == nullptr) {
    throw Error(kBadFileNameOrNumber);
  }
  return *channels_[channel];
}

TextFiles::Channel& TextFiles::input_channel(int channel) {
  Channel& file = channel_at(channel);
  if (file.mode != FileMode::kInput) throw Error(kBadFileMode);
  return file;
}

bool TextFiles::is_open(int channel) const {
  return channel >= 1 && channel <= kMaxChannel && channels_[channel] != nullptr;
}

bool TextFiles::is_file_open(const std::string& name) const {
  std::optional<platform::FileStatus> status = platform::find_status(name);
  if (!status) return false;
  for (const Channel* open_file : channels_) {
    if (open_file != nullptr && open_file->identity == status->identity) return true;
  }
  return false;
}

namespace {

// Sets the write position of an appended file: at the first Ctrl-Z among its last 128 bytes,
// cutting the file there, or else at its end.
void position_for_append(const platform::File& file, const platform::FileStatus& status) {
  // A device or a pipe has no end to look at.
  if (status.kind != platform::FileKind::kRegular) return;
  std::uint64_t end = 0;
  if (status.size > 0) {
    std::uint64_t start = status.size > kEndMarkWindow ? status.size - kEndMarkWindow : 0;
    char tail[kEndMarkWindow];
    std::size_t got =
        platform::read_at(file, start, tail, static_cast<std::size_t>(status.size - start));
    end = start + got;
    const char* mark = std::find(tail, tail + got, kCtrlZ);
    if (mark != tail + got) {
      end = start + static_cast<std::uint64_t>(mark - tail);
      platform::truncate_to(file, end);
    }
  }
  platform::seek_to(file, end);
}

}  // namespace

void TextFiles::open(const std::string& name, FileMode mode, int channel) {
  open_channel(name, mode, channel, Opening::kAnyFile);
}

bool TextFiles::open_if_found(const std::string& name, FileMode mode, int channel) {
  return open_channel(name, mode, channel, Opening::kIfFound);
}

void TextFiles::open_own(const std::string& name, FileMode mode, int channel) {
  open_channel(name, mode, channel, Opening::kOwnFile);
}

bool TextFiles::open_regular(const std::string& name, int channel, std::uint64_t most_bytes) {
  return open_channel(name, FileMode::kInput, channel, Opening::kRegularOnly, most_bytes);
}

// False where `opening` allows it: for a file that is not regular (kRegularOnly), or a missing
// one (kIfFound); every other failure is raised.
bool TextFiles::open_channel(const std::string& name, FileMode mode, int channel, Opening opening,
                             std::uint64_t most_bytes) {
  if (channel < 1 || channel > kMaxChannel) throw Error(kBadFileNameOrNumber);
  if (channels_[channel] != nullptr) throw Error(kFileAlreadyOpen);
  // The system would see the name cut short at a NUL byte.
  if (name.find('\0') != std::string::npos) throw Error(kBadFileName);

  if (opening == Opening::kOwnFile) {
    std::optional<platform::FileStatus> status = platform::find_status(name);
    if (status && status->kind != platform::FileKind::kRegular) throw Error(kPathFileAccessError);
  }
  bool regular_or_new = true;
  if (mode != FileMode::kInput) {
    // Writing would empty or cut a file that another channel may be reading, so an open one is
    // refused before the file is touched, whatever name it goes by.
    if (std::optional<platform::FileStatus> status = platform::find_status(name)) {
      if (mode == FileMode::kNew) throw Error(kFileAlreadyExists);
      regular_or_new = status->kind == platform::FileKind::kRegular;
      for (int other = 1; other <= kMaxChannel; ++other) {
        const Channel* open_file = channels_[other];
        if (open_file != nullptr && open_file->identity == status->identity) {
          throw Error(kFileAlreadyOpen);
        }
      }
      if (status->kind == platform::FileKind::kFolder) throw Error(kPathFileAccessError);
    }
  }

  // A fifo would hold the open until a program opens its other end, and the dialogue would hang:
  // the open does not wait, so a fifo that nobody reads is refused (ENXIO) and one that nobody
  // writes reads as empty.
  platform::OpenFor purpose = platform::OpenFor::kReading;
  switch (mode) {
    case FileMode::kInput:
      break;
    case FileMode::kOutput:
      purpose = platform::OpenFor::kWritingEmptied;
      break;
    case FileMode::kNew:
      purpose = platform::OpenFor::kCreatingNew;
      break;
    case FileMode::kAppend:
      // Only a regular file is read for its end mark; a fifo opened for reading too would be
      // its own reader and swallow what is written to it.
      purpose = regular_or_new ? platform::OpenFor::kReadingAndWritingKept
                               : platform::OpenFor::kWritingKept;
      break;
  }
  platform::FileKinds kinds =
      opening == Opening::kOwnFile ? platform::FileKinds::kRegularOnly : platform::FileKinds::kAny;
  auto file = std::make_unique<Channel>();
  if (opening == Opening::kIfFound) {
    std::optional<platform::File> found = platform::open_file_if_found(name, purpose, kinds);
    if (!found) return false;
    file->file = std::move(*found);
  } else {
    file->file = platform::open_file(name, purpose, kinds);
  }
  platform::FileStatus status = platform::status_of(file->file);
  // The channel, and with it the file, is given up again.
  if (opening == Opening::kRegularOnly &&
      (status.kind != platform::FileKind::kRegular || status.size > most_bytes)) {
    return false;
  }
  file->unread_allowed = most_bytes;
  // Opening a folder for reading succeeds on this system; it is still not a text file.
  if (status.kind == platform::FileKind::kFolder) throw Error(kPathFileAccessError);
  if (mode == FileMode::kAppend) position_for_append(file->file, status);
  file->identity = status.identity;
  file->mode = mode;
  // A written channel's buffer grows with its text, so a short file takes no more memory than
  // its bytes.
  if (mode == FileMode::kInput) file->buffer.resize(kFirstReadSize);
  channels_[channel] = file.release();
  return true;
}

void TextFiles::write(int channel, std::string_view bytes) {
  Channel& file = channel_at(channel);
  if (file.mode == FileMode::kInput) throw Error(kBadFileMode);
  if (file.pending.empty() && bytes.size() >= kDirectWriteSize) {
    file.column = column_after(file.column, bytes);
    platform::write_all(file.file, bytes);
    return;
  }
  file.pending.append(bytes);
  if (file.pending.size() >= kBufferSize) {
    file.count_column();
    file.counted = 0;
    // The bytes leave the channel even when the write fails; its buffer is kept for what follows.
    std::string out;
    out.swap(file.pending);
    platform::write_all(file.file, out);
    out.clear();
    file.pending.swap(out);
  }
}

int TextFiles::column(int channel) const {
  const Channel& file = channel_at(channel);
  if (file.mode == FileMode::kInput) throw Error(kBadFileMode);
  file.count_column();
  return file.column;
}

void TextFiles::close(int channel) {
  if (!is_open(channel)) return;
  // The channel is free from here on, even when writing out its text fails.
  std::unique_ptr<Channel> file(channels_[channel]);
  channels_[channel] = nullptr;
  std::optional<Error> failure;
  if (!file->pending.empty()) {
    try {
      platform::write_all(file->file, file->pending);
    } catch (const Error& e) {
      failure = e;
    }
  }
  // A failed close can be the first sign of data that never reached the disk.
  try {
    file->file.close();
  } catch (const Error& e) {
    if (!failure && file->mode != FileMode::kInput) failure = e;
  }
  if (failure) throw *failure;
}

void TextFiles::close_all() {
  bool failed = false;
  Error first(0);
  for (int channel = 1; channel <= kMaxChannel; ++channel) {
    try {
      close(channel);
    } catch (const Error& e) {
      if (!failed) first = e;
      failed = true;
    }
  }
  if (failed) throw first;
}

void TextFiles::close_all_quietly() noexcept {
  for (int channel = 1; channel <= kMaxChannel; ++channel) {
    try {
      close(channel);
    } catch (...) {
      // a stopped program has no one left to tell
    }
  }
}

bool TextFiles::refill(Channel& file) {
  // Every byte of the buffer has been used by now, so a larger one loses nothing.
  if (file.length == file.buffer.size() && file.buffer.size() < kReadBufferSize) {
    file.buffer.resize(std::min(kReadBufferSize, 4 * file.buffer.size()));
  }
  file.position = 0;
  file.length = 0;
  std::size_t wanted =
      static_cast<std::size_t>(std::min<std::uint64_t>(file.buffer.size(), file.unread_allowed));
  file.length = wanted == 0 ? 0 : platform::read_some(file.file, file.buffer.data(), wanted);
  file.unread_allowed -= file.length;
  return file.length > 0;
}

bool TextFiles::at_end_of_file(int channel) {
  Channel& file = input_channel(channel);
  if (file.ended) return true;
  if (file.position == file.length && !refill(file)) {
    file.ended = true;
    return true;
  }
  if (file.buffer[file.position] == kCtrlZ) file.ended = true;
  return file.ended;
}

std::string TextFiles::read_line(int channel) {
  Channel& file = input_channel(channel);
  if (at_end_of_file(channel)) throw Error(kInputPastEndOfFile);
  std::string line;
  file.dropped_nul = false;
  while (true) {
    if (file.position == file.length && !refill(file)) {
      file.ended = true;
      file.last_end = LineEnd::kEndOfFile;
      return line;
    }
    // Ordinary bytes are taken a run at a time; only the four special ones stop the run.
    const char* start = file.buffer.data() + file.position;
    const char* stop = file.buffer.data() + file.length;
    const char* special = find_line_byte(start, stop);
    std::size_t run = static_cast<std::size_t>(special - start);
    if (line.size() + run > kMaxLineLength) throw Error(kIllegalFunctionCall);
    line.append(start, run);
    file.position += run;
    if (special == stop) continue;
    char ch = *special;
    if (ch == kCtrlZ) {
      // The Ctrl-Z stays unread: it ends the file for every later call.
      file.ended = true;
      file.last_end = LineEnd::kEndMark;
      return line;
    }
    ++file.position;
    if (ch == '\0') {
      file.dropped_nul = true;
      continue;
    }
    if (ch == kLineFeed) {
      file.last_end = LineEnd::kLf;
      return line;
    }
    if (ch == kCarriageReturn) {
      file.last_end = LineEnd::kCr;
      if (file.position == file.length && !refill(file)) {
        file.ended = true;
        return line;
      }
      if (file.buffer[file.position] == kLineFeed) {
        ++file.position;
        file.last_end = LineEnd::kCrLf;
      }
      return line;
    }
  }
}

LineEnd TextFiles::last_line_end(int channel) const {
  return channel_at(channel).last_end;
}

bool TextFiles::last_line_dropped_nul(int channel) const {
  return channel_at(channel).dropped_nul;
}

bool TextFiles::ended_at_end_mark(int channel) const {
  const Channel& file = channel_at(channel);
  // Whatever read up to a Ctrl-Z leaves it unread, as the next byte.
  return file.ended && file.position < file.length && file.buffer[file.position] == kCtrlZ;
}

bool TextFiles::skip_past_line_holding(int channel, std::string_view text) {
  Channel& file = input_channel(channel);
  while (!at_end_of_file(channel)) {
    const char* data = file.buffer.data();
    const char* start = data + file.position;  // always the start of a line
    const char* stop = data + file.length;
    // One pass over the buffer finds the first place that matters: where the text stands, or
    // the first NUL or Ctrl-Z. The text holds no line end, so the lines before that place
    // cannot hold it, whatever way they are read.
    const char* found = find_text_or_stop(start, stop, text);
    if (found != stop && *found != '\0' && *found != kCtrlZ) {
      const char* line_start = after_last_line_end(start, found);
      check_line_lengths(start, line_start);
      const char* line_end = find_line_byte(found + text.size(), stop);
      if (line_end == stop || *line_end == '\0') {
        // The rest of this line is read as read_line reads it, which also checks its length.
        file.position = static_cast<std::size_t>(line_start - data);
        read_line(channel);
        return true;
      }
      check_line_lengths(line_start, line_end);
      file.position = static_cast<std::size_t>(line_end - data);
      if (*line_end == kCtrlZ) {
        file.ended = true;
        return true;
      }
      ++file.position;
      if (*line_end == kCarriageReturn) {
        if (file.position == file.length && !refill(file)) {
          file.ended = true;
          return true;
        }
        if (file.buffer[file.position] == kLineFeed) ++file.position;
      }
      return true;
    }
    if (found != stop && *found == kCtrlZ) {
      // A Ctrl-Z ends the file, and no line before it holds the text.
      check_line_lengths(start, found);
      file.position = static_cast<std::size_t>(found - data);
      file.ended = true;
      return false;
    }
    // Up to the first NUL the lines are passed over where they stand; the line with the NUL,
    // like a line that runs on into the next buffer, is read the ordinary way. When the buffer
    // ends in a CR whose LF opens the next one, that LF is then passed over as an empty line,
    // which cannot hold the text.
    const char* line_start = after_last_line_end(start, found);
    check_line_lengths(start, line_start);
    file.position = static_cast<std::size_t>(line_start - data);
    if (file.position == file.length) continue;
    if (read_line(channel).find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace tk
