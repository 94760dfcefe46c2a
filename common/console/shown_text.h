// How the bytes of a text are shown on the screen. At a terminal, control characters and (in
// UTF-8) format characters become visible stand-ins and bytes that the terminal's character set
// cannot show become the PC character set's characters, so that nothing from a file or an answer
// reaches the terminal as a control sequence or reorders what it shows; anywhere else (a pipe, a
// file) every byte goes out as it is, but for texts that must be safe wherever they go.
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
  // A pipe or a file that gets a text for people, which must be as safe there as at a
  // terminal: UTF-8 with the stand-ins of a UTF-8 terminal, and \xNN for a byte that is not
  // UTF-8. Only the screen's own texts use it, never a dialogue's transcript.
  kUtf8Text,
};

/// The most bytes that a screen is sent for one character: the stand-in <U+10FFFF>.
inline constexpr std::size_t kLongestShownCharacter = 10;

/// One character of a text as the screen shows it.
struct ShownCharacter {
  std::size_t length = 1;                            // the bytes of the text that it stands for
  std::array<char, kLongestShownCharacter> bytes{};  // what the screen is sent for it
  std::uint8_t size = 0;
  // 0 (a character that joins the one before it), 1 or 2 (a wide character); a stand-in takes
  // one cell for each of its bytes.
  std::uint8_t cells = 0;
  bool stand_in = false;  // visible ASCII characters in place of the character or byte

  /// The bytes that the screen is sent.
  std::string_view shown() const { return {bytes.data(), size}; }
};

/// The first character of `text`, which is not empty, as a screen of `kind` shows it.
/// A control character is shown in caret notation (^[ for Escape, ^? for DEL) and a C1 control
/// (U+0080..U+009F) as M- and the caret form of its low bits, as cat -v writes them. In UTF-8 a
/// format character (see is_format_character) is shown as its code point, <U+202E>: a terminal
/// would let it reorder the text around it or show nothing at all for it.
ShownCharacter shown_character(std::string_view text, ScreenKind kind);

/// The whole of `text` as a screen of `kind` shows it.
std::string shown_text(std::string_view text, ScreenKind kind);

/// The cells that `text` takes on a screen of `kind`, row ends aside.
std::size_t shown_cells(std::string_view text, ScreenKind kind);

}  // namespace tk

#endif  // TK_COMMON_CONSOLE_SHOWN_TEXT_H_
