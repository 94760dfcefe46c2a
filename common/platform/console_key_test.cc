/*
 * Checks the translation of console key events in two steps, from one table of cases. First the
 * events of a case go one by one through terminal_bytes_of, which shares a ConsoleKeyState between
 * them, and the joined bytes are compared with the expected ones. Then decode_key takes those same
 * produced bytes apart, and the kinds of key it finds are compared with a second expectation. A
 * change in either the translation or the line editor's decoding can therefore fail a case here.
 */
#include "common/platform/console_key.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/console/line_editor.h"

namespace tk {
namespace {

using namespace virtual_key;

// Letter codes must be the capitals: a small 'a' is 0x61, which lies in the keypad's range, and a
// small 'q' is 0x71, which equals kF1 + 1.
constexpr std::uint16_t kKeyA = 'A';
constexpr std::uint16_t kKeyC = 'C';
constexpr std::uint16_t kKeyU = 'U';
constexpr std::uint16_t kKeyZ = 'Z';
constexpr std::uint16_t kKeyQ = 'Q';
constexpr std::uint16_t kKeyE = 'E';

// The repeat count is fixed at 1, so the case of a held key spells its events out in full.
ConsoleKeyEvent down(std::uint16_t key, char16_t unit = 0, std::uint32_t state = 0) {
  return {key, unit, true, state, 1};
}
// A release gives bytes only for kMenu with a unit, which ends a character composed by number;
// with any other key the unit is ignored.
ConsoleKeyEvent up(std::uint16_t key, char16_t unit = 0, std::uint32_t state = 0) {
  return {key, unit, false, state, 1};
}

struct TranslationCase {
  const char* name;
  // Order matters, since half a surrogate pair waits in the state for the next key press that
  // types a character.
  std::vector<ConsoleKeyEvent> events;
  std::string bytes;          // what a terminal sends for the same keys
  std::vector<KeyKind> keys;  // what the line editor makes of them, a run of characters as one
};

// Each case is a run of events as a console reports them (key releases and lone modifier keys
// included); the translation of the whole run must be the terminal's bytes, and the editor's
// decoding of those bytes the keys the person pressed.
TEST(ConsoleKey, GivesTheBytesOfATerminalForTheSameKeys) {
  // Modifier numbers start at 1 and add 1 for Shift, 2 for Alt and 4 for Ctrl, so Ctrl with Left
  // gives "1;5D". The pair 0xd83d, 0xde00 makes 0x10000 + (0x3d << 10) + 0x200 = 0x1f600, four
  // bytes in UTF-8. Escape stands last in its case because a byte after its lone ESC would read as
  // Alt with a key.
  const TranslationCase cases[] = {
      {"a letter, pressed and let go",
       {down(kKeyA, u'a'), up(kKeyA, u'a')},
       "a",
       {KeyKind::kCharacter}},
      {"a capital: Shift alone types nothing",
       {down(kShift, 0, kShiftPressed), down(kKeyA, u'A', kShiftPressed),
        up(kKeyA, u'A', kShiftPressed), up(kShift)},
       "A",
       {KeyKind::kCharacter}},
      {"cursor keys, Home, End, Delete",
       {down(kLeft), up(kLeft), down(kRight), down(kHome), down(kEnd), down(kDelete)},
       "\x1b[D\x1b[C\x1b[H\x1b[F\x1b[3~",
       {KeyKind::kLeft, KeyKind::kRight, KeyKind::kHome, KeyKind::kEnd, KeyKind::kDelete}},
      {"the dedicated cursor keys, marked enhanced",
       {down(kLeft, 0, kEnhancedKey), down(kHome, 0, kEnhancedKey)},
       "\x1b[D\x1b[H",
       {KeyKind::kLeft, KeyKind::kHome}},
      {"Backspace, Tab, Enter",
       {down(kBack, 8), down(kTab, 9), down(kReturn, 13)},
       "\b\t\r",
       {KeyKind::kBackspace, KeyKind::kTab, KeyKind::kEnter}},
      {"Ctrl-C and Ctrl-U as keys",
       {down(kControl, 0, kLeftCtrlPressed), down(kKeyC, 3, kLeftCtrlPressed),
        up(kKeyC, 3, kLeftCtrlPressed), down(kKeyU, 0x15, kRightCtrlPressed), up(kControl)},
       "\x03\x15",
       {KeyKind::kBreak, KeyKind::kEraseLine}},
      {"Ctrl-Z", {down(kKeyZ, 0x1a, kLeftCtrlPressed)}, "\x1a", {KeyKind::kSuspend}},
      {"accented letters as UTF-8",
       {down(0, u'\u00e9'), down(kKeyE, u'\u20ac')},
       "\xc3\xa9\xe2\x82\xac",
       {KeyKind::kCharacter}},
      {"a character beyond U+FFFF from its surrogate pair, releases in between",
       {down(0, 0xd83d), up(0, 0xd83d), down(0, 0xde00), up(0, 0xde00)},
       "\xf0\x9f\x98\x80",
       {KeyKind::kCharacter}},
      {"half a surrogate pair alone is dropped",
       {down(0, 0xdc00), down(0, 0xd83d), down(kKeyA, u'a'), down(0, 0xde00)},
       "a",
       {KeyKind::kCharacter}},
      {"a held key in one event",
       {{kKeyA, u'x', true, 0, 3}, {kBack, 8, true, 0, 2}},
       "xxx\b\b",
       {KeyKind::kCharacter, KeyKind::kBackspace, KeyKind::kBackspace}},
      {"Alt with a letter: ESC and the letter, as in a terminal",
       {down(kMenu, 0, kLeftAltPressed), down('X', u'x', kLeftAltPressed),
        up('X', u'x', kLeftAltPressed), up(kMenu)},
       "\x1bx",
       {KeyKind::kIgnored}},
      {"AltGr (Ctrl and right Alt) types the character of the keyboard",
       {down('Q', u'@', kRightAltPressed | kLeftCtrlPressed)},
       "@",
       {KeyKind::kCharacter}},
      {"a character composed with Alt and the keypad comes when Alt is let go",
       {down(kMenu, 0, kLeftAltPressed), down(kNumpad0 + 1, 0, kLeftAltPressed),
        up(kNumpad0 + 1, 0, kLeftAltPressed), down(kNumpad0 + 3, 0, kLeftAltPressed),
        down(kRight, 0, kLeftAltPressed), up(kMenu, u'\u00e9')},
       "\xc3\xa9",
       {KeyKind::kCharacter}},
      {"Ctrl with a cursor key, and Alt with a dedicated one: ignored, as in a terminal",
       {down(kLeft, 0, kLeftCtrlPressed), down(kHome, 0, kShiftPressed),
        down(kLeft, 0, kLeftAltPressed | kEnhancedKey), down(kDelete, 0, kRightCtrlPressed)},
       "\x1b[1;5D\x1b[1;2H\x1b[1;3D\x1b[3;5~",
       {KeyKind::kIgnored, KeyKind::kIgnored, KeyKind::kIgnored, KeyKind::kIgnored}},
      {"Shift-Tab", {down(kTab, 9, kShiftPressed)}, "\x1b[Z", {KeyKind::kIgnored}},
      {"keys the editor has no use for",
       {down(kUp), down(kDown), down(kInsert), down(kPrior), down(kNext), down(kF1), down(kF1 + 4),
        down(kF12), down(kF1 + 1, 0, kShiftPressed), down(kEscape)},
       "\x1b[A\x1b[B\x1b[2~\x1b[5~\x1b[6~\x1bOP\x1b[15~\x1b[24~\x1b[1;2Q\x1b",
       {KeyKind::kIgnored, KeyKind::kIgnored, KeyKind::kIgnored, KeyKind::kIgnored,
        KeyKind::kIgnored, KeyKind::kIgnored, KeyKind::kIgnored, KeyKind::kIgnored,
        KeyKind::kIgnored, KeyKind::kIgnored}},
      {"keys that type nothing",
       {down(kShift, 0, kShiftPressed), down(kControl, 0, kLeftCtrlPressed),
        down(kMenu, 0, kLeftAltPressed), down(0x14), down(kKeyQ, 0, kLeftCtrlPressed),
        up(kKeyA, u'a'), up(kMenu)},
       "",
       {}},
  };
  for (const TranslationCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Fresh for each case, so a surrogate left waiting by one cannot join a unit of the next, yet
    // kept across the events of a run.
    ConsoleKeyState state;
    std::string bytes;
    for (const ConsoleKeyEvent& event : c.events) bytes += terminal_bytes_of(event, state);
    // A mismatch does not stop the case, so the decoding below is reported too.
    EXPECT_EQ(bytes, c.bytes);
    std::vector<KeyKind> keys;
    std::string_view rest = bytes;
    while (!rest.empty()) {
      DecodedKey decoded = decode_key(rest, false);
      // A length of 0 would leave `rest` as it is and loop forever; the assertion ends the whole
      // test instead, later cases included.
      ASSERT_GT(decoded.length, 0u);
      // How many keys a character's bytes make is the editor's business.
      bool more_of_a_character = decoded.key.kind == KeyKind::kCharacter && !keys.empty() &&
                                 keys.back() == KeyKind::kCharacter;
      // Only characters are merged: "xxx\b\b" gives one kCharacter but two kBackspace.
      if (!more_of_a_character) keys.push_back(decoded.key.kind);
      rest.remove_prefix(decoded.length);
    }
    EXPECT_EQ(keys, c.keys);
  }
}

}  // namespace
}  // namespace tk
