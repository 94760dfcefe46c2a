// How the bytes of a text are shown on the screen. At a terminal, control characters become
// visible stand-ins and bytes that the terminal's character set cannot show become the PC
// character set's characters, so that nothing from a file or an answer reaches the terminal as
// a control sequence; anywhere else (a pipe, a file) every byte goes out as it is.
#ifndef TK_COMMON_CONSOLE_SHOWN_TEXT_H_
#define TK_COMMON_CONSOLE_SHOWN_TEXT_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tk {

/// What the screen is, as far as showing the bytes of a text goes.
enum class ScreenKind {
  kNotTerminal,   // a pipe or a file: every byte as it is
  kTerminal,      // a terminal whose character set has one byte for each character
  kUtf8Terminal,  // a terminal in a UTF-8 locale
};

/// One character of a text as the screen shows it.
struct ShownCharacter {
  std::size_t length = 1;       // the bytes of the text that it stands for
  std::array<char, 4> bytes{};  // what the screen is sent for it
  std::uint8_t size = 0;
  // 0 (a character that joins the one before it), 1 or 2 (a wide character); a stand-in takes
  // one cell for each of its bytes.
  std::uint8_t cells = 0;
  bool stand_in = false;  // visible ASCII characters in place of a control character

  /// The bytes that the screen is sent.
  std::string_view shown() const { return {bytes.data(), size}; }
};

/// The first character of `text`, which is not empty, as a screen of `kind` shows it.
/// A control character is shown in caret notation (^[ for Escape, ^? for DEL) and a C1 control
/// (U+0080..U+009F) as M- and the caret form of its low bits, as cat -v writes them.
ShownCharacter shown_character(std::string_view text, ScreenKind kind);

/// The whole of `text` as a screen of `kind` shows it.
std::string shown_text(std::string_view text, ScreenKind kind);

/// The cells that `text` takes on a screen of `kind`, row ends aside.
std::size_t shown_cells(std::string_view text, ScreenKind kind);

}  // namespace tk

#endif  // TK_COMMON_CONSOLE_SHOWN_TEXT_H_
