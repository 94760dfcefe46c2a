// The UTF-8 decoder and encoder under the screen and the line editor.

#include "common/console/utf8.h"

namespace tk {

namespace {

// Converts between UTF-8 bytes and code points, keeping no state between calls. The decoder takes
// the length from the first byte, checks each later byte against a range and gathers six bits from
// it. The search for a character's start runs that same decoder from up to three bytes back, so
// both agree on what is well formed. The encoder picks its length by the size of the code alone.
bool in_range(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

}  // namespace

Utf8Character decode_utf8(std::string_view bytes) {
  unsigned char lead = static_cast<unsigned char>(bytes[0]);
  if (lead < 0x80) return {Utf8Status::kCharacter, lead, 1};
  // The lead byte fixes the length and the range of the second byte, which keeps out overlong
  // forms, surrogates and codes past U+10FFFF; every later byte is 80..BF.
  std::size_t length = 0;
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  char32_t code = 0;
  if (in_range(lead, 0xC2, 0xDF)) {
    length = 2;
    code = lead & 0x1F;
  } else if (in_range(lead, 0xE0, 0xEF)) {
    length = 3;
    code = lead & 0x0F;
    // E0 9F BF would give 0x7FF, which two bytes already hold.
    if (lead == 0xE0) second_low = 0xA0;
    if (lead == 0xED) second_high = 0x9F;
  } else if (in_range(lead, 0xF0, 0xF4)) {
    length = 4;
    code = lead & 0x07;
    if (lead == 0xF0) second_low = 0x90;
    if (lead == 0xF4) second_high = 0x8F;
  } else {
    return {Utf8Status::kInvalid, 0, 1};
  }
  for (std::size_t i = 1; i < length; ++i) {
    // Reached only when every byte so far fits, so E4 B8 gives length 2 while E4 followed by x is
    // invalid.
    if (i == bytes.size()) return {Utf8Status::kIncomplete, 0, i};
    unsigned char next = static_cast<unsigned char>(bytes[i]);
    bool fits = i == 1 ? in_range(next, second_low, second_high) : in_range(next, 0x80, 0xBF);
    // Length 1 even after bytes that fit, so that a caller resumes at the very next byte.
    if (!fits) return {Utf8Status::kInvalid, 0, 1};
    code = (code << 6) | (next & 0x3F);
  }
  return {Utf8Status::kCharacter, code, length};
}

std::size_t utf8_character_start(std::string_view text, std::size_t at) {
  constexpr std::size_t kLongestSequence = 4;
  for (std::size_t back = 1; back < kLongestSequence && back <= at; ++back) {
    Utf8Character decoded = decode_utf8(text.substr(at - back));
    // A character that ends before `at` does not hold it: in "ax", the a one byte back has length
    // 1.
    if (decoded.status == Utf8Status::kCharacter && decoded.length > back) return at - back;
  }
  return at;
}

void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    // 0xE9 becomes C3 A9.
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace tk
