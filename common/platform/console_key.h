// A key event of a Windows console in a record of the suite's own, and its translation into the
// bytes a terminal sends for the same key, so that the shared line editor decodes the keys of
// both systems and keeps its editing rules in one place.
#ifndef TK_COMMON_PLATFORM_CONSOLE_KEY_H_
#define TK_COMMON_PLATFORM_CONSOLE_KEY_H_

#include <cstdint>
#include <string>

namespace tk {

// The values below are the console's own; the Windows side checks them against its headers.

/// Control key states of a console key event that the translation looks at.
enum ControlKeyState : std::uint32_t {
  kRightAltPressed = 0x0001,
  kLeftAltPressed = 0x0002,
  kRightCtrlPressed = 0x0004,
  kLeftCtrlPressed = 0x0008,
  kShiftPressed = 0x0010,
  kEnhancedKey = 0x0100,  // a key of the block between the letters and the keypad
};

namespace virtual_key {
/// Virtual key codes that the translation knows.
enum Code : std::uint16_t {
  kBack = 0x08,
  kTab = 0x09,
  kClear = 0x0c,
  kReturn = 0x0d,
  kShift = 0x10,
  kControl = 0x11,
  kMenu = 0x12,  // Alt
  kEscape = 0x1b,
  kPrior = 0x21,  // Page Up
  kNext = 0x22,   // Page Down
  kEnd = 0x23,
  kHome = 0x24,
  kLeft = 0x25,
  kUp = 0x26,
  kRight = 0x27,
  kDown = 0x28,
  kInsert = 0x2d,
  kDelete = 0x2e,
  kNumpad0 = 0x60,
  kNumpad9 = 0x69,
  kF1 = 0x70,
  kF12 = 0x7b,
};
}  // namespace virtual_key

/// One key event as the console reports it.
struct ConsoleKeyEvent {
  std::uint16_t virtual_key = 0;
  char16_t unit = 0;  // the UTF-16 unit the key types; 0 for none
  bool key_down = true;
  std::uint32_t control_state = 0;
  std::uint16_t repeat_count = 1;  // a held key may come as one event for several presses
};

/// What the translation carries from one event to the next.
struct ConsoleKeyState {
  char16_t high_surrogate =
      0;  // the first half of a character beyond U+FFFF, waiting for its second
};

// Keys that type nothing and that a terminal has no bytes for (Shift, Ctrl, Alt and the lock
// keys alone, key releases) give no bytes, so the key wait does not end on them.
/// The bytes an xterm sends for the key of `event`; characters as UTF-8.
std::string terminal_bytes_of(const ConsoleKeyEvent& event, ConsoleKeyState& state);

}  // namespace tk

#endif  // TK_COMMON_PLATFORM_CONSOLE_KEY_H_
