// The checker's line reader: whole buffers searched for the bytes that end or cut a line, and a
// line copied only where a buffer's end, a NUL or a kept Ctrl-Z cuts it.

#include "checker/line_reader.h"

#include <algorithm>

#include "common/console/byte_search.h"
#include "common/error.h"

namespace tk::checker {

bool LineReader::open(const std::string& path, std::uint64_t most_bytes) {
  file_ = platform::open_file(path, platform::OpenFor::kReading);
  platform::FileStatus status = platform::status_of(file_);
  if (status.kind != platform::FileKind::kRegular || status.size > most_bytes) return false;
  unread_allowed_ = most_bytes;
  size_ = kFirstReadSize;
  buffer_.reset(new (kAlignment) char[size_]);
  return true;
}

bool LineReader::refill() {
  // Each read that filled the buffer makes the next one larger, as for the suite's readers.
  if (length_ == size_ && size_ < kReadBufferSize) {
    size_ = std::min(kReadBufferSize, 4 * size_);
    buffer_.reset(new (kAlignment) char[size_]);
  }
  position_ = 0;
  length_ = 0;
  std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(size_, unread_allowed_));
  length_ = wanted == 0 ? 0 : platform::read_some(file_, buffer_.get(), wanted);
  unread_allowed_ -= length_;
  return length_ > 0;
}

bool LineReader::next() {
  if (ended_) return false;
  dropped_nul_ = false;
  bool copying = false;
  copy_.clear();
  std::size_t start = position_;
  // Keeps the bytes of the line so far before the buffer is read over.
  auto keep = [&] {
    if (!copying) copy_.assign(buffer_.get() + start, position_ - start);
    copying = true;
  };
  auto finish = [&](LineEnd end, std::size_t text_end) {
    end_ = end;
    text_ = copying ? std::string_view(copy_)
                    : std::string_view(buffer_.get() + start, text_end - start);
    return true;
  };
  bool any = false;  // a byte of this line, its line end included, has been taken
  while (true) {
    if (position_ == length_) {
      keep();
      if (!refill()) {
        ended_ = true;
        if (!any) return false;
        return finish(LineEnd::kEndOfFile, 0);
      }
      start = 0;
    }
    const char* begin = buffer_.get() + position_;
    const char* stop = buffer_.get() + length_;
    const char* special = find_line_byte(begin, stop);
    std::size_t run = static_cast<std::size_t>(special - begin);
    std::size_t so_far = copying ? copy_.size() + run : position_ + run - start;
    if (so_far > kMaxLineLength) throw Error(kIllegalFunctionCall);
    if (copying) copy_.append(begin, run);
    position_ += run;
    any = any || run > 0;
    if (special == stop) continue;
    char ch = *special;
    if (ch == kCtrlZ) {
      // Only bytes after it make it a byte of the text.
      keep();
      ++position_;
      if (position_ < length_ || refill()) {
        if (copy_.size() >= kMaxLineLength) throw Error(kIllegalFunctionCall);
        copy_ += ch;
        any = true;
        continue;
      }
      // Like the physical end, it gives the line read so far.
      ended_ = true;
      ended_at_end_mark_ = true;
      if (!any) return false;
      return finish(LineEnd::kEndMark, 0);
    }
    any = true;
    if (ch == '\0') {
      keep();
      ++position_;
      dropped_nul_ = true;
      continue;
    }
    std::size_t text_end = position_;
    ++position_;
    if (ch == kLineFeed) return finish(LineEnd::kLf, text_end);
    // A CR: an LF right after it belongs to the same line end.
    if (position_ == length_) {
      // The line's bytes are kept without the CR before the buffer is read over.
      if (!copying) copy_.assign(buffer_.get() + start, text_end - start);
      copying = true;
      if (!refill()) {
        ended_ = true;
        return finish(LineEnd::kCr, 0);
      }
    }
    if (buffer_[position_] == kLineFeed) {
      ++position_;
      return finish(LineEnd::kCrLf, text_end);
    }
    return finish(LineEnd::kCr, text_end);
  }
}

}  // namespace tk::checker
