// The stand-ins for control characters (^X, M-^X), format characters (<U+202E>) and bytes that are
// not UTF-8 where no terminal shows them (\xe2), the PC character set (code page 437) for bytes
// that a UTF-8 terminal cannot show, and the cells each shown character takes.

#include "common/console/shown_text.h"

#include "common/console/cell_width.h"
#include "common/console/utf8.h"

namespace tk {

namespace {

// The PC character set's characters for the bytes 128..255 (code page 437), which the deck
// files' texts are written in.
constexpr char16_t kCodePage437[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  //
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  //
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  //
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  //
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  //
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  //
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  //
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  //
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

constexpr unsigned char kDelete = 0x7F;

ShownCharacter as_is(std::string_view bytes, int cells) {
  ShownCharacter shown;
  shown.length = bytes.size();
  shown.size = static_cast<std::uint8_t>(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) shown.bytes[i] = bytes[i];
  shown.cells = static_cast<std::uint8_t>(cells);
  return shown;
}

// A stand-in of visible ASCII characters for `length` bytes of the text.
class StandIn {
 public:
  explicit StandIn(std::size_t length) {
    shown_.length = length;
    shown_.stand_in = true;
  }
  StandIn& add(char ch) {
    shown_.bytes[shown_.size++] = ch;
    return *this;
  }
  StandIn& add_hex(unsigned value, int digits) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) add(kDigits[(value >> shift) & 0xF]);
    return *this;
  }
  ShownCharacter done() {
    shown_.cells = shown_.size;
    return shown_;
  }

 private:
  ShownCharacter shown_;
};

// The stand-in for the control character `code` (0..31, 127, or 128..159), which takes
// `length` bytes of the text.
ShownCharacter control_stand_in(unsigned code, std::size_t length) {
  StandIn stand_in(length);
  if (code >= 0x80) {
    stand_in.add('M').add('-');
    code -= 0x80;
  }
  stand_in.add('^').add(code == kDelete ? '?' : static_cast<char>(code + '@'));
  return stand_in.done();
}

// <U+202E> for the format character `code`, at least four hexadecimal digits.
ShownCharacter format_stand_in(char32_t code, std::size_t length) {
  StandIn stand_in(length);
  stand_in.add('<').add('U').add('+');
  stand_in.add_hex(code, code > 0xFFFFF ? 6 : code > 0xFFFF ? 5 : 4);
  return stand_in.add('>').done();
}

// \xe2 for a byte that is not UTF-8, in the lower case that C and Python write.
ShownCharacter byte_stand_in(unsigned char byte) {
  constexpr char kDigits[] = "0123456789abcdef";
  return StandIn(1).add('\\').add('x').add(kDigits[byte >> 4]).add(kDigits[byte & 0xF]).done();
}

bool is_control(unsigned code) {
  return code < 0x20 || code == kDelete;
}

bool is_c1_control(unsigned code) {
  return code >= 0x80 && code <= 0x9F;
}

ShownCharacter shown_in_utf8(std::string_view text, ScreenKind kind) {
  Utf8Character decoded = decode_utf8(text);
  if (decoded.status != Utf8Status::kCharacter) {
    unsigned char byte = static_cast<unsigned char>(text[0]);
    if (kind == ScreenKind::kUtf8Text) return byte_stand_in(byte);
    // Not a character of the terminal's set: the byte as the PC character set has it.
    std::string bytes;
    append_utf8(bytes, kCodePage437[byte - 0x80]);
    ShownCharacter shown = as_is(bytes, 1);
    shown.length = 1;
    return shown;
  }
  if (is_control(decoded.code) || is_c1_control(decoded.code)) {
    return control_stand_in(decoded.code, decoded.length);
  }
  if (is_format_character(decoded.code)) return format_stand_in(decoded.code, decoded.length);
  return as_is(text.substr(0, decoded.length), cell_width(decoded.code));
}

}  // namespace

ShownCharacter shown_character(std::string_view text, ScreenKind kind) {
  unsigned char byte = static_cast<unsigned char>(text[0]);
  switch (kind) {
    case ScreenKind::kNotTerminal:
      return as_is(text.substr(0, 1), byte >= 0x20 ? 1 : 0);
    case ScreenKind::kTerminal:
      // The C1 controls are control characters in the 8-bit character sets too, and some
      // terminals act on them.
      if (is_control(byte) || is_c1_control(byte)) return control_stand_in(byte, 1);
      return as_is(text.substr(0, 1), 1);
    case ScreenKind::kUtf8Terminal:
    case ScreenKind::kUtf8Text:
      break;
  }
  return shown_in_utf8(text, kind);
}

std::string shown_text(std::string_view text, ScreenKind kind) {
  if (kind == ScreenKind::kNotTerminal) return std::string(text);
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    ShownCharacter shown = shown_character(text, kind);
    out += shown.shown();
    text.remove_prefix(shown.length);
  }
  return out;
}

std::size_t shown_cells(std::string_view text, ScreenKind kind) {
  std::size_t cells = 0;
  while (!text.empty()) {
    ShownCharacter shown = shown_character(text, kind);
    cells += shown.cells;
    text.remove_prefix(shown.length);
  }
  return cells;
}

}  // namespace tk
