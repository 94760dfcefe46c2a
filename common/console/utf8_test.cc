// The UTF-8 decoder on well-formed sequences and on every kind of byte that begins none, and the
// encoder read back through it.

#include "common/console/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tk {
namespace {

struct DecodeCase {
  std::string bytes;
  Utf8Status status;
  char32_t code;
  std::size_t length;
};

TEST(DecodeUtf8, TakesWellFormedSequencesAndEveryOtherByteAlone) {
  const DecodeCase cases[] = {
      {"a", Utf8Status::kCharacter, 'a', 1},
      {std::string(1, '\0'), Utf8Status::kCharacter, 0, 1},
      {"\x7f", Utf8Status::kCharacter, 0x7F, 1},
      {"\xc2\x80", Utf8Status::kCharacter, 0x80, 2},
      {"\xc3\xa9x", Utf8Status::kCharacter, 0xE9, 2},
      {"\xdf\xbf", Utf8Status::kCharacter, 0x7FF, 2},
      {"\xe0\xa0\x80", Utf8Status::kCharacter, 0x800, 3},
      {"\xe4\xb8\x80", Utf8Status::kCharacter, 0x4E00, 3},
      {"\xed\x9f\xbf", Utf8Status::kCharacter, 0xD7FF, 3},
      {"\xee\x80\x80", Utf8Status::kCharacter, 0xE000, 3},
      {"\xef\xbf\xbf", Utf8Status::kCharacter, 0xFFFF, 3},
      {"\xf0\x90\x80\x80", Utf8Status::kCharacter, 0x10000, 4},
      {"\xf0\x9f\x98\x80", Utf8Status::kCharacter, 0x1F600, 4},
      {"\xf4\x8f\xbf\xbf", Utf8Status::kCharacter, 0x10FFFF, 4},
      // Not well formed: each byte stands alone.
      {"\x80", Utf8Status::kInvalid, 0, 1},
      {"\xbf\xbf", Utf8Status::kInvalid, 0, 1},
      {"\xc0\x80", Utf8Status::kInvalid, 0, 1},          // overlong
      {"\xc1\xbf", Utf8Status::kInvalid, 0, 1},          // overlong
      {"\xe0\x9f\xbf", Utf8Status::kInvalid, 0, 1},      // overlong
      {"\xed\xa0\x80", Utf8Status::kInvalid, 0, 1},      // a surrogate
      {"\xf0\x8f\xbf\xbf", Utf8Status::kInvalid, 0, 1},  // overlong
      {"\xf4\x90\x80\x80", Utf8Status::kInvalid, 0, 1},  // past U+10FFFF
      {"\xf5\x80\x80\x80", Utf8Status::kInvalid, 0, 1},
      {"\xff", Utf8Status::kInvalid, 0, 1},
      {"\xc3x", Utf8Status::kInvalid, 0, 1},
      {"\xe4\xb8x", Utf8Status::kInvalid, 0, 1},
      {"\xf0\x9f\x98\xc3", Utf8Status::kInvalid, 0, 1},
      // Cut short by the end of the bytes.
      {"\xc3", Utf8Status::kIncomplete, 0, 1},
      {"\xe4\xb8", Utf8Status::kIncomplete, 0, 2},
      {"\xf0\x9f\x98", Utf8Status::kIncomplete, 0, 3},
      {"\xe0", Utf8Status::kIncomplete, 0, 1},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    Utf8Character decoded = decode_utf8(c.bytes);
    EXPECT_EQ(decoded.status, c.status);
    EXPECT_EQ(decoded.length, c.length);
    if (c.status == Utf8Status::kCharacter) {
      EXPECT_EQ(static_cast<unsigned>(decoded.code), static_cast<unsigned>(c.code));
    }
  }
}

// Every code point but the surrogates goes to bytes and back.
TEST(DecodeUtf8, ReadsBackWhatAppendWrites) {
  for (char32_t code = 0; code <= 0x10FFFF; ++code) {
    if (code >= 0xD800 && code <= 0xDFFF) continue;
    std::string bytes;
    append_utf8(bytes, code);
    Utf8Character decoded = decode_utf8(bytes);
    ASSERT_EQ(decoded.status, Utf8Status::kCharacter) << std::hex << static_cast<unsigned>(code);
    ASSERT_EQ(static_cast<unsigned>(decoded.code), static_cast<unsigned>(code));
    ASSERT_EQ(decoded.length, bytes.size());
    ASSERT_EQ(bytes.size(), code < 0x80 ? 1u : code < 0x800 ? 2u : code < 0x10000 ? 3u : 4u);
  }
}

// Every byte of a text that mixes characters of each length with bytes that begin none, stray
// continuation bytes and cut sequences is placed in the character that reading from the start
// puts it in.
TEST(Utf8CharacterStart, IsWhereReadingFromTheStartPutsTheCharacter) {
  const std::string text =
      "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\x80\xbf\xe2\x82"
      "x\xe2\x82\xac\xf0\x9f\xc3\xa9\xed\xa0\x80\xe2";
  std::vector<std::size_t> starts;
  while (starts.size() < text.size()) {
    std::size_t at = starts.size();
    Utf8Character decoded = decode_utf8(std::string_view(text).substr(at));
    std::size_t length = decoded.status == Utf8Status::kCharacter ? decoded.length : 1;
    starts.insert(starts.end(), length, at);
  }
  for (std::size_t at = 0; at < text.size(); ++at) {
    EXPECT_EQ(utf8_character_start(text, at), starts[at]) << "byte " << at;
  }
  EXPECT_EQ(starts[2], 1u);    // the second byte of the e with an acute accent
  EXPECT_EQ(starts[10], 10u);  // a stray continuation byte stands alone
  EXPECT_EQ(starts[13], 13u);  // and so does each byte of a cut sequence
}

}  // namespace
}  // namespace tk
