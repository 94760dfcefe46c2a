// How texts are shown on each kind of screen: the stand-ins, the PC character set's characters,
// and that no byte of any text reaches a terminal as a control.

#include "common/console/shown_text.h"

#include <gtest/gtest.h>

#include <string>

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
  };
  const Case cases[] = {
      {"plain text", "A1H 201", "A1H 201", 7, "A1H 201", 7},
      {"the hostile card line", "\x1b]0;PWNED\a\x1b[31m", "^[]0;PWNED^G^[[31m", 18,
       "^[]0;PWNED^G^[[31m", 18},
      {"every control character", std::string("\0\x01\x1f\x7f", 4), "^@^A^_^?", 8, "^@^A^_^?", 8},
      {"line ends and tabs", "a\r\nb\tc", "a^M^Jb^Ic", 9, "a^M^Jb^Ic", 9},
      // In an 8-bit character set the bytes 128..159 are the C1 controls themselves.
      {"C1 controls",
       "\xc2\x9b"
       "1m\xc2\x80",
       "\xc2M-^[1m\xc2M-^@", 12, "M-^[1mM-^@", 10},
      {"a C1 control's byte alone",
       "\x9b"
       "2J",
       "M-^[2J", 6,
       "\xc2\xa2"
       "2J",
       3},
      {"PC character set text", "\x80t\xa0", "M-^@t\xa0", 6, "\xc3\x87t\xc3\xa1", 3},
      {"box drawing and the last byte", "\xb3\xc4\xda\xff", "\xb3\xc4\xda\xff", 4,
       "\xe2\x94\x82\xe2\x94\x80\xe2\x94\x8c\xc2\xa0", 4},
      {"UTF-8 letters", "caf\xc3\xa9", "caf\xc3\xa9", 5, "caf\xc3\xa9", 4},
      {"a combining mark", "e\xcc\x81", "e\xccM-^A", 6, "e\xcc\x81", 1},
      {"wide characters", "\xe4\xb8\x80\xf0\x9f\x98\x80", "\xe4\xb8M-^@\xf0M-^_M-^XM-^@", 19,
       "\xe4\xb8\x80\xf0\x9f\x98\x80", 4},
      {"a character cut short", "\xe4\xb8", "\xe4\xb8", 2, "\xce\xa3\xe2\x95\x95", 2},
      {"a surrogate", "\xed\xa0\x80", "\xed\xa0M-^@", 6, "\xcf\x86\xc3\xa1\xc3\x87", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(shown_text(c.text, ScreenKind::kNotTerminal), c.text);
    EXPECT_EQ(shown_text(c.text, ScreenKind::kTerminal), c.terminal);
    EXPECT_EQ(shown_cells(c.text, ScreenKind::kTerminal), c.terminal_cells);
    EXPECT_EQ(shown_text(c.text, ScreenKind::kUtf8Terminal), c.utf8_terminal);
    EXPECT_EQ(shown_cells(c.text, ScreenKind::kUtf8Terminal), c.utf8_cells);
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

}  // namespace
}  // namespace tk
