// A key event of a Windows console in a record of the suite's own, and its translation into the
// bytes a terminal sends for the same key, so that the shared line editor decodes the keys of
// both systems and keeps its editing rules in one place.
#ifndef TK_COMMON_CONSOLE_KEY_H_
#define TK_COMMON_CONSOLE_KEY_H_

#include <cstdint>
#include <string>

namespace tk {

// The values below are the console's own; the Windows side checks them against its headers.

/// Control key states of a console key event that the translation looks at.
inline constexpr std::uint32_t kRightAltPressed = 0x0001;
inline constexpr std::uint32_t kLeftAltPressed = 0x0002;
inline constexpr std::uint32_t kRightCtrlPressed = 0x0004;
inline constexpr std::uint32_t kLeftCtrlPressed = 0x0008;
inline constexpr std::uint32_t kShiftPressed = 0x0010;
inline constexpr std::uint32_t kEnhancedKey = 0x0100;

/// Virtual key codes that the translation knows.
namespace virtual_key {
inline constexpr std::uint16_t kBack = 0x08;
inline constexpr std::uint16_t kTab = 0x09;
inline constexpr std::uint16_t kClear = 0x0c;
inline constexpr std::uint16_t kReturn = 0x0d;
inline constexpr std::uint16_t kShift = 0x10;
inline constexpr std::uint16_t kControl = 0x11;
inline constexpr std::uint16_t kMenu = 0x12;  // Alt
inline constexpr std::uint16_t kEscape = 0x1b;
inline constexpr std::uint16_t kPrior = 0x21;  // Page Up
inline constexpr std::uint16_t kNext = 0x22;   // Page Down
inline constexpr std::uint16_t kEnd = 0x23;
inline constexpr std::uint16_t kHome = 0x24;
inline constexpr std::uint16_t kLeft = 0x25;
inline constexpr std::uint16_t kUp = 0x26;
inline constexpr std::uint16_t kRight = 0x27;
inline constexpr std::uint16_t kDown = 0x28;
inline constexpr std::uint16_t kInsert = 0x2d;
inline constexpr std::uint16_t kDelete = 0x2e;
inline constexpr std::uint16_t kNumpad0 = 0x60;
inline constexpr std::uint16_t kNumpad9 = 0x69;
inline constexpr std::uint16_t kF1 = 0x70;
inline constexpr std::uint16_t kF12 = 0x7b;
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

#endif  // TK_COMMON_CONSOLE_KEY_H_
