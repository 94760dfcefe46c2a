#include "common/text_file.h"

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/error.h"
#include "common/platform/files.h"

namespace tk {

namespace {

constexpr char kCtrlZ = 26;
constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;

// Appending looks this far back from the end for a Ctrl-Z that marks the end of the text.
constexpr std::uint64_t kEndMarkWindow = 128;

// Reads and writes go through a buffer of this size, so a huge file never sits in memory.
constexpr std::size_t kBufferSize = kReadBufferSize;

// The longest line read_line returns; one byte more is error 5.
constexpr std::size_t kMaxLineLength = 32767;

// The four bytes that stop a line's ordinary run: NUL, LF, CR and Ctrl-Z.
bool is_special(char byte) {
  return byte == '\0' || byte == kLineFeed || byte == kCarriageReturn || byte == kCtrlZ;
}

// The first special byte in [begin, end), or end. All four are below 27, so eight bytes at a
// time are first tested for any byte below 27; in text only the line ends (and the odd tab)
// are, so a long run is passed over a word at a time.
const char* find_special(const char* begin, const char* end) {
  const char* p = begin;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    while (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, sizeof word);
      // The lowest flagged byte is the first below 27; bytes above it may be flagged wrongly,
      // so they are looked at one by one.
      std::uint64_t below = (word - kOnes * 27) & ~word & kHighBits;
      if (below != 0) {
        const char* word_end = p + 8;
        for (p += std::countr_zero(below) / 8; p < word_end; ++p) {
          if (is_special(*p)) return p;
        }
        continue;
      }
      p += 8;
    }
  }
  for (; p < end; ++p) {
    if (is_special(*p)) return p;
  }
  return end;
}

// The first `byte` in [begin, end), or end.
const char* find_byte(const char* begin, const char* end, char byte) {
  const void* found = std::memchr(begin, byte, static_cast<std::size_t>(end - begin));
  return found != nullptr ? static_cast<const char*>(found) : end;
}

// Just after the last CR or LF in [begin, end): the start of the line that holds `end`, when
// `begin` starts a line.
const char* after_last_line_end(const char* begin, const char* end) {
  std::size_t size = static_cast<std::size_t>(end - begin);
  const char* last = static_cast<const char*>(::memrchr(begin, kCarriageReturn, size));
  const char* line_feed = static_cast<const char*>(::memrchr(begin, kLineFeed, size));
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

#if defined(__x86_64__)
// As the 16-byte loop of search_text, 32 places at a time, for processors that have AVX2. Moves
// `begin` to where it stopped; returns the place found, or nullptr.
__attribute__((target("avx2"))) const char* search_text_avx2(const char*& begin, const char* end,
                                                             std::string_view text) {
  const std::size_t size = text.size();
  const __m256i first = _mm256_set1_epi8(text.front());
  const __m256i last = _mm256_set1_epi8(text.back());
  while (static_cast<std::size_t>(end - begin) >= size + 31) {
    __m256i heads = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(begin));
    __m256i tails = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(begin + size - 1));
    auto candidates = static_cast<std::uint32_t>(_mm256_movemask_epi8(
        _mm256_and_si256(_mm256_cmpeq_epi8(heads, first), _mm256_cmpeq_epi8(tails, last))));
    while (candidates != 0) {
      const char* place = begin + std::countr_zero(candidates);
      if (std::memcmp(place, text.data(), size) == 0) return place;
      candidates &= candidates - 1;
    }
    begin += 32;
  }
  return nullptr;
}
#endif

// The first place in [begin, end) where `text` stands whole, or end.
const char* search_text(const char* begin, const char* end, std::string_view text) {
  const std::size_t size = text.size();
  if (size == 0) return begin;
#if defined(__x86_64__)
  static const bool has_avx2 = __builtin_cpu_supports("avx2");
  if (has_avx2) {
    if (const char* place = search_text_avx2(begin, end, text)) return place;
  }
#endif
#if defined(__SSE2__)
  // Sixteen places at a time are tested for the text's first and last byte; the whole text is
  // compared only where both agree.
  const __m128i first = _mm_set1_epi8(text.front());
  const __m128i last = _mm_set1_epi8(text.back());
  while (static_cast<std::size_t>(end - begin) >= size + 15) {
    __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin));
    __m128i tails = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + size - 1));
    auto candidates = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi8(heads, first), _mm_cmpeq_epi8(tails, last))));
    while (candidates != 0) {
      const char* place = begin + std::countr_zero(candidates);
      if (std::memcmp(place, text.data(), size) == 0) return place;
      candidates &= candidates - 1;
    }
    begin += 16;
  }
#endif
  const void* found =
      ::memmem(begin, static_cast<std::size_t>(end - begin), text.data(), text.size());
  return found != nullptr ? static_cast<const char*>(found) : end;
}

}  // namespace

struct TextFiles::Channel {
  platform::File file;
  FileMode mode = FileMode::kInput;
  platform::FileIdentity identity;

  // Written channels: bytes not yet handed to the system, and the column after them.
  std::string pending;
  int column = 0;

  // Input channels: the read buffer, and whether the text has ended (at the physical end or at
  // a Ctrl-Z, after which nothing is read).
  std::vector<char> buffer;
  std::size_t position = 0;
  std::size_t length = 0;
  bool ended = false;
  // Counts the refills, so that a search result over the buffer is known to be still valid.
  std::uint64_t fills = 0;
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
  open_channel(name, mode, channel, false);
}

bool TextFiles::open_regular(const std::string& name, int channel) {
  return open_channel(name, FileMode::kInput, channel, true);
}

bool TextFiles::open_channel(const std::string& name, FileMode mode, int channel,
                             bool regular_only) {
  if (channel < 1 || channel > kMaxChannel) throw Error(kBadFileNameOrNumber);
  if (channels_[channel] != nullptr) throw Error(kFileAlreadyOpen);
  // The system would see the name cut short at a NUL byte.
  if (name.find('\0') != std::string::npos) throw Error(kBadFileName);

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
      if (status->kind == platform::FileKind::kFolder) throw Error(kPathFileAccessError, EISDIR);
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
  auto file = std::make_unique<Channel>();
  file->file = platform::open_file(name, purpose, platform::OpenWait::kNever);
  platform::FileStatus status = platform::status_of(file->file);
  // The channel, and with it the file, is given up again.
  if (regular_only && status.kind != platform::FileKind::kRegular) return false;
  // Opening a folder for reading succeeds on this system; it is still not a text file.
  if (status.kind == platform::FileKind::kFolder) throw Error(kPathFileAccessError, EISDIR);
  if (mode == FileMode::kAppend) position_for_append(file->file, status);
  file->identity = status.identity;
  file->mode = mode;
  if (mode == FileMode::kInput) {
    file->buffer.resize(kBufferSize);
  } else {
    file->pending.reserve(kBufferSize);
  }
  channels_[channel] = file.release();
  return true;
}

void TextFiles::write(int channel, std::string_view bytes) {
  Channel& file = channel_at(channel);
  if (file.mode == FileMode::kInput) throw Error(kBadFileMode);
  for (char ch : bytes) {
    unsigned char byte = static_cast<unsigned char>(ch);
    if (byte == kCarriageReturn) {
      file.column = 0;
    } else if (byte >= 32) {
      ++file.column;
    }
  }
  file.pending.append(bytes);
  if (file.pending.size() >= kBufferSize) {
    std::string out;
    out.swap(file.pending);
    file.pending.reserve(kBufferSize);
    platform::write_all(file.file, out);
  }
}

int TextFiles::column(int channel) const {
  const Channel& file = channel_at(channel);
  if (file.mode == FileMode::kInput) throw Error(kBadFileMode);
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
  file.position = 0;
  file.length = 0;
  ++file.fills;
  file.length = platform::read_some(file.file, file.buffer.data(), file.buffer.size());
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
    const char* special = find_special(start, stop);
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
  // Once per refill: the Ctrl-Z that ends the text, and the first place of `text` before it.
  // Neither moves while the buffer stays the same, and `text` cannot cross a line end, so the
  // lines before that place cannot hold it, whatever way they are read.
  std::uint64_t searched_fill = 0;
  bool searched = false;
  const char* end_mark = nullptr;
  const char* hit = nullptr;
  while (!at_end_of_file(channel)) {
    const char* data = file.buffer.data();
    const char* start = data + file.position;  // always the start of a line
    const char* stop = data + file.length;
    if (!searched || searched_fill != file.fills || hit < start) {
      end_mark = find_byte(start, stop, kCtrlZ);
      hit = search_text(start, end_mark, text);
      searched_fill = file.fills;
      searched = true;
    }
    // Up to the first NUL the lines are passed over where they stand; the line with the NUL,
    // like a line that runs on into the next buffer, is read the ordinary way.
    const char* plain_end = find_byte(start, end_mark, '\0');
    if (hit < plain_end) {
      const char* line_start = after_last_line_end(start, hit);
      check_line_lengths(start, line_start);
      const char* line_end = find_special(hit + text.size(), stop);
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
    if (plain_end == end_mark && end_mark != stop) {
      // A Ctrl-Z ends the file, and no line before it holds the text.
      check_line_lengths(start, end_mark);
      file.position = static_cast<std::size_t>(end_mark - data);
      file.ended = true;
      return false;
    }
    // When the buffer ends in a CR whose LF opens the next one, that LF is then passed over as
    // an empty line, which cannot hold the text.
    const char* line_start = after_last_line_end(start, plain_end);
    check_line_lengths(start, line_start);
    file.position = static_cast<std::size_t>(line_start - data);
    if (file.position == file.length) continue;
    if (read_line(channel).find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace tk
