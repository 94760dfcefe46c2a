#ifndef TK_FUZZ_LINE_MODEL_H_
#define TK_FUZZ_LINE_MODEL_H_

// The line reader's rules written byte by byte, without buffers or vectors: the model that the
// fuzz targets and the tests hold the fast readers and searches against, so they cannot drift.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/console/text_file.h"

namespace tk::fuzz {

/// The longest line the reader returns; a longer one is error 5.
inline constexpr std::size_t kLongestLine = 32767;

/// The lines of a text file by the reader's rules, byte by byte and without buffers: the text
/// ends at the first Ctrl-Z; a line ends at CR LF, at a CR alone or at an LF alone; NUL bytes
/// are dropped; a last line without a line end still counts.
inline std::vector<std::string> model_lines(std::string_view bytes) {
  std::string_view text = bytes.substr(0, bytes.find('\x1a'));
  std::vector<std::string> lines;
  std::size_t at = 0;
  std::size_t next_cr = text.find('\r');
  std::size_t next_lf = text.find('\n');
  while (at < text.size()) {
    if (next_cr < at) next_cr = text.find('\r', at);
    if (next_lf < at) next_lf = text.find('\n', at);
    std::size_t end = std::min({next_cr, next_lf, text.size()});
    std::string line(text.substr(at, end - at));
    if (line.find('\0') != std::string::npos) std::erase(line, '\0');
    lines.push_back(std::move(line));
    at = end + 1;
    if (end == next_cr && at < text.size() && text[at] == '\n') ++at;
  }
  return lines;
}

/// Where find_line_byte stops, byte by byte: the first NUL, LF, CR or Ctrl-Z, or the end.
inline std::size_t model_line_byte(std::string_view bytes) {
  std::size_t at = bytes.find_first_of(std::string_view("\0\n\r\x1a", 4));
  return at == std::string_view::npos ? bytes.size() : at;
}

/// Where find_text_or_stop stops, byte by byte: the first NUL or Ctrl-Z, or the first place where
/// the whole text stands, whichever comes first; the end when there is neither.
inline std::size_t model_text_or_stop(std::string_view bytes, std::string_view text) {
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (bytes[at] == '\0' || bytes[at] == '\x1a' || bytes.substr(at).starts_with(text)) return at;
  }
  return bytes.size();
}

/// Builds the file a target reads from its input. The first byte chooses a shape: mostly the
/// rest as it is; one time in sixteen the rest after short lines that put it across the edge of
/// the reader's first buffer (kFirstReadSize), and one time in sixteen the rest after a run of
/// bytes with no line end close to the longest line. The large shapes are slow to read, hence rare.
inline std::string shaped_file(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return {};
  std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  unsigned shape = data[0] % 16;
  unsigned amount = data[0] / 16;  // 0..15
  std::string file;
  if (shape == 1) {
    std::size_t padding = kFirstReadSize - 3 * amount;
    std::string line(62, 'x');
    line += "\r\n";
    while (file.size() + line.size() <= padding) file += line;
    file.append(padding - file.size(), 'y');
  } else if (shape == 2) {
    file.assign(kLongestLine - 8 + amount, 'z');
  }
  file += rest;
  return file;
}

}  // namespace tk::fuzz

#endif  // TK_FUZZ_LINE_MODEL_H_
