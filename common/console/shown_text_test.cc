// How texts are shown on each kind of screen: the stand-ins, the PC character set's characters,
// and that no byte of any text reaches a terminal as a control.

#include "common/console/shown_text.h"

#include <gtest/gtest.h>

#include <string>

#include "common/console/cell_width.h"
#include "common/console/utf8.h"

namespace tk {
namespace {

// Every byte of every kind of text, as each kind of screen shows it and the cells it takes.
TEST(ShownText, StandsInForControlsAndForBytesTheTerminalCannotShow) {
  struct Case {
    const char* what;
    std::string text;
    std::string terminal;  // an 8-bit terminal
    std::size_t terminal_cells;
    std::string utf8_terminal;  // a UTF-8 terminal
    std::size_t utf8_cells;
    std::string utf8_text;  // a pipe or a file that must be safe: as utf8_terminal when empty
    std::size_t utf8_text_cells;
  };
  const Case cases[] = {
      {"plain text", "A1H 201", "A1H 201", 7, "A1H 201", 7, "", 7},
      {"the hostile card line", "\x1b]0;PWNED\a\x1b[31m", "^[]0;PWNED^G^[[31m", 18,
       "^[]0;PWNED^G^[[31m", 18, "", 18},
      {"every control character", std::string("\0\x01\x1f\x7f", 4), "^@^A^_^?", 8, "^@^A^_^?", 8,
       "", 8},
      {"line ends and tabs", "a\r\nb\tc", "a^M^Jb^Ic", 9, "a^M^Jb^Ic", 9, "", 9},
      // In an 8-bit character set the bytes 128..159 are the C1 controls themselves.
      {"C1 controls",
       "\xc2\x9b"
       "1m\xc2\x80",
       "\xc2M-^[1m\xc2M-^@", 12, "M-^[1mM-^@", 10, "", 10},
      {"a C1 control's byte alone",
       "\x9b"
       "2J",
       "M-^[2J", 6,
       "\xc2\xa2"
       "2J",
       3, "\\x9b2J", 6},
      {"PC character set text", "\x80t\xa0", "M-^@t\xa0", 6, "\xc3\x87t\xc3\xa1", 3, "\\x80t\\xa0",
       9},
      {"box drawing and the last byte", "\xb3\xc4\xda\xff", "\xb3\xc4\xda\xff", 4,
       "\xe2\x94\x82\xe2\x94\x80\xe2\x94\x8c\xc2\xa0", 4, "\\xb3\\xc4\\xda\\xff", 16},
      {"UTF-8 letters", "caf\xc3\xa9", "caf\xc3\xa9", 5, "caf\xc3\xa9", 4, "", 4},
      {"a combining mark", "e\xcc\x81", "e\xccM-^A", 6, "e\xcc\x81", 1, "", 1},
      {"wide characters", "\xe4\xb8\x80\xf0\x9f\x98\x80", "\xe4\xb8M-^@\xf0M-^_M-^XM-^@", 19,
       "\xe4\xb8\x80\xf0\x9f\x98\x80", 4, "", 4},
      {"a character cut short", "\xe4\xb8", "\xe4\xb8", 2, "\xce\xa3\xe2\x95\x95", 2, "\\xe4\\xb8",
       8},
      {"a surrogate", "\xed\xa0\x80", "\xed\xa0M-^@", 6, "\xcf\x86\xc3\xa1\xc3\x87", 3,
       "\\xed\\xa0\\x80", 12},
      // Format characters: an 8-bit terminal has no such thing, and only their C1 bytes stand in.
      {"a right-to-left override", "1- \xe2\x80\xae sdooW", "1- \xe2M-^@\xae sdooW", 15,
       "1- <U+202E> sdooW", 17, "", 17},
      {"a zero width space", "GAME1\xe2\x80\x8b.DEK", "GAME1\xe2M-^@M-^K.DEK", 18,
       "GAME1<U+200B>.DEK", 17, "", 17},
      {"an isolate and its end", "\xe2\x81\xa6x\xe2\x81\xa9", "\xe2M-^A\xa6x\xe2M-^A\xa9", 13,
       "<U+2066>x<U+2069>", 17, "", 17},
      {"the marks", "\xe2\x80\x8e\xe2\x80\x8f\xd8\x9c", "\xe2M-^@M-^N\xe2M-^@M-^O\xd8M-^\\", 23,
       "<U+200E><U+200F><U+061C>", 24, "", 24},
      {"a byte order mark, a word joiner, a soft hyphen", "\xef\xbb\xbf\xe2\x81\xa0\xc2\xad",
       "\xef\xbb\xbf\xe2M-^A\xa0\xc2\xad", 11, "<U+FEFF><U+2060><U+00AD>", 24, "", 24},
      {"a tag character", "\xf3\xa0\x81\x81", "\xf3\xa0M-^AM-^A", 10, "<U+E0041>", 9, "", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(shown_text(c.text, ScreenKind::kNotTerminal), c.text);
    EXPECT_EQ(shown_text(c.text, ScreenKind::kTerminal), c.terminal);
    EXPECT_EQ(shown_cells(c.text, ScreenKind::kTerminal), c.terminal_cells);
    EXPECT_EQ(shown_text(c.text, ScreenKind::kUtf8Terminal), c.utf8_terminal);
    EXPECT_EQ(shown_cells(c.text, ScreenKind::kUtf8Terminal), c.utf8_cells);
    EXPECT_EQ(shown_text(c.text, ScreenKind::kUtf8Text),
              c.utf8_text.empty() ? c.utf8_terminal : c.utf8_text);
    EXPECT_EQ(shown_cells(c.text, ScreenKind::kUtf8Text), c.utf8_text_cells);
  }
}

// What reaches a terminal never holds a control byte, whatever the text; elsewhere every byte
// goes out as it is.
TEST(ShownText, NoByteOfAnyTextReachesATerminalAsAControl) {
  std::string every_byte;
  for (int byte = 0; byte < 256; ++byte) every_byte += static_cast<char>(byte);
  // Also every C1 control as a UTF-8 character.
  for (int code = 0x80; code < 0xA0; ++code) {
    every_byte += static_cast<char>(0xC2);
    every_byte += static_cast<char>(code);
  }
  for (ScreenKind kind : {ScreenKind::kTerminal, ScreenKind::kUtf8Terminal}) {
    std::string shown = shown_text(every_byte, kind);
    for (std::size_t i = 0; i < shown.size(); ++i) {
      unsigned char byte = static_cast<unsigned char>(shown[i]);
      EXPECT_FALSE(byte < 0x20 || byte == 0x7F) << "byte " << i;
      // In UTF-8 no C1 control is written either, whether as a byte or as a character.
      if (kind == ScreenKind::kUtf8Terminal && byte == 0xC2 && i + 1 < shown.size()) {
        unsigned char next = static_cast<unsigned char>(shown[i + 1]);
        EXPECT_FALSE(next >= 0x80 && next <= 0x9F) << "byte " << i;
      }
      if (kind == ScreenKind::kTerminal) {
        EXPECT_FALSE(byte >= 0x80 && byte <= 0x9F) << "byte " << i;
      }
    }
  }
  EXPECT_EQ(shown_text(every_byte, ScreenKind::kNotTerminal), every_byte);
}

// Every character of Unicode reaches a UTF-8 screen as itself or as a stand-in, never as a control
// or a format character; and what a pipe or a file gets is UTF-8 throughout.
TEST(ShownText, NoCharacterReachesAUtf8ScreenAsAControlOrAFormatCharacter) {
  std::string every_character;
  for (char32_t code = 0; code <= 0x10FFFF; ++code) {
    if (code < 0xD800 || code > 0xDFFF) append_utf8(every_character, code);
  }
  // And the bytes that are not UTF-8 among them.
  for (int byte = 0x80; byte < 0x100; ++byte) every_character += static_cast<char>(byte);
  for (ScreenKind kind : {ScreenKind::kUtf8Terminal, ScreenKind::kUtf8Text}) {
    const std::string text = shown_text(every_character, kind);
    std::string_view shown = text;
    std::size_t format_characters = 0;
    while (!shown.empty()) {
      Utf8Character decoded = decode_utf8(shown);
      ASSERT_EQ(decoded.status, Utf8Status::kCharacter) << shown.size() << " bytes before the end";
      EXPECT_FALSE(decoded.code < 0x20 || (decoded.code >= 0x7F && decoded.code <= 0x9F))
          << std::hex << static_cast<unsigned>(decoded.code);
      if (is_format_character(decoded.code)) ++format_characters;
      shown.remove_prefix(decoded.length);
    }
    EXPECT_EQ(format_characters, 0u);
  }
}

}  // namespace
}  // namespace tk
