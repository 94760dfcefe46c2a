// UTF-8 as the screen and the line editor read it: one character at a time, and every byte that
// does not begin a well-formed sequence taken alone, so that no byte is ever lost or split.
#ifndef TK_COMMON_CONSOLE_UTF8_H_
#define TK_COMMON_CONSOLE_UTF8_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace tk {

/// How the bytes at the front of a text begin.
enum class Utf8Status {
  kCharacter,   // a well-formed sequence
  kInvalid,     // a byte that begins no well-formed sequence
  kIncomplete,  // the start of a well-formed sequence that the text cuts short
};

/// The first character of a text.
struct Utf8Character {
  Utf8Status status = Utf8Status::kInvalid;
  char32_t code = 0;       // the character's code point (kCharacter only)
  std::size_t length = 1;  // its bytes; 1 for kInvalid, the bytes there are for kIncomplete
};

/// Decodes the first character of `bytes`, which are not empty.
/// Overlong forms, surrogates and codes past U+10FFFF are not well formed.
Utf8Character decode_utf8(std::string_view bytes);

/// The start of the character of `text` that holds the byte at `at` (below text.size()): `at`
/// itself, or the lead byte of the well-formed sequence that it continues.
/// Well-formed sequences never overlap, so this is where reading `text` from its start with
/// decode_utf8 finds that character to begin.
std::size_t utf8_character_start(std::string_view text, std::size_t at);

/// Appends the UTF-8 bytes of `code` (at most U+10FFFF) to `out`.
void append_utf8(std::string& out, char32_t code);

}  // namespace tk

#endif  // TK_COMMON_CONSOLE_UTF8_H_
