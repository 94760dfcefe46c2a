#include "common/platform/console_key.h"

#include <string_view>

#include "common/console/utf8.h"

namespace tk {

namespace {

using namespace virtual_key;

constexpr std::uint32_t kAltPressed = kLeftAltPressed | kRightAltPressed;
constexpr std::uint32_t kCtrlPressed = kLeftCtrlPressed | kRightCtrlPressed;

// How an xterm spells a key that types no character: CSI (ESC [) or SS3 (ESC O), an optional
// number, and a final byte. With Shift, Alt or Ctrl held the number is followed by ";" and the
// modifiers, and a key without a number takes the number 1 first.
struct KeySequence {
  std::uint16_t virtual_key;
  const char* number;  // "" for none
  char final_byte;
  bool ss3;  // spelt with SS3 when no modifier is held
};

constexpr KeySequence kSequences[] = {
    {kUp, "", 'A', false},       {kDown, "", 'B', false},     {kRight, "", 'C', false},
    {kLeft, "", 'D', false},     {kHome, "", 'H', false},     {kEnd, "", 'F', false},
    {kInsert, "2", '~', false},  {kDelete, "3", '~', false},  {kPrior, "5", '~', false},
    {kNext, "6", '~', false},    {kF1, "", 'P', true},        {kF1 + 1, "", 'Q', true},
    {kF1 + 2, "", 'R', true},    {kF1 + 3, "", 'S', true},    {kF1 + 4, "15", '~', false},
    {kF1 + 5, "17", '~', false}, {kF1 + 6, "18", '~', false}, {kF1 + 7, "19", '~', false},
    {kF1 + 8, "20", '~', false}, {kF1 + 9, "21", '~', false}, {kF1 + 10, "23", '~', false},
    {kF12, "24", '~', false},
};

int modifier_number(std::uint32_t state) {
  int number = 1;
  if (state & kShiftPressed) number += 1;
  if (state & kAltPressed) number += 2;
  if (state & kCtrlPressed) number += 4;
  return number;
}

std::string key_sequence(const KeySequence& key, std::uint32_t state) {
  int modifiers = modifier_number(state);
  std::string out = "\x1b";
  if (modifiers == 1) {
    out += key.ss3 ? 'O' : '[';
    out += key.number;
  } else {
    out += '[';
    out += *key.number != '\0' ? key.number : "1";
    out += ';';
    out += std::to_string(modifiers);
  }
  out += key.final_byte;
  return out;
}

// While Alt is held, the keypad's keys (as digits or, with Num Lock off, as cursor keys) compose
// a character by its number; the console gives the character when Alt is let go, and pastes
// characters that no key types the same way.
bool composes_by_number(const ConsoleKeyEvent& event) {
  if ((event.control_state & kLeftAltPressed) == 0 || (event.control_state & kEnhancedKey) != 0) {
    return false;
  }
  std::uint16_t key = event.virtual_key;
  if (key >= kNumpad0 && key <= kNumpad9) return true;
  return key == kInsert || key == kEnd || key == kDown || key == kNext || key == kLeft ||
         key == kClear || key == kRight || key == kHome || key == kUp || key == kPrior;
}

bool is_high_surrogate(char16_t unit) {
  return unit >= 0xd800 && unit <= 0xdbff;
}
bool is_low_surrogate(char16_t unit) {
  return unit >= 0xdc00 && unit <= 0xdfff;
}

// The bytes of the character `event` types, or none while it is half of a surrogate pair. Half
// a pair that never meets its other half has no UTF-8 form and is dropped.
std::string character_bytes(const ConsoleKeyEvent& event, ConsoleKeyState& state) {
  char16_t unit = event.unit;
  char16_t high = state.high_surrogate;
  state.high_surrogate = 0;
  if (is_high_surrogate(unit)) {
    state.high_surrogate = unit;
    return {};
  }
  std::string out;
  // Alt with a key is ESC and the key, as in a terminal; Ctrl with Alt is AltGr, which types the
  // character of a national keyboard.
  if (event.key_down && (event.control_state & kAltPressed) != 0 &&
      (event.control_state & kCtrlPressed) == 0) {
    out += '\x1b';
  }
  if (is_low_surrogate(unit)) {
    if (high == 0) return {};
    append_utf8(out, 0x10000 + ((static_cast<char32_t>(high) - 0xd800) << 10) +
                         (static_cast<char32_t>(unit) - 0xdc00));
  } else {
    append_utf8(out, unit);
  }
  return out;
}

std::string one_press(const ConsoleKeyEvent& event, ConsoleKeyState& state) {
  if (!event.key_down) {
    // A key let go types nothing, but for Alt at the end of a character composed by number.
    if (event.virtual_key == kMenu && event.unit != 0) return character_bytes(event, state);
    return {};
  }
  if (composes_by_number(event)) return {};
  for (const KeySequence& key : kSequences) {
    if (key.virtual_key == event.virtual_key) return key_sequence(key, event.control_state);
  }
  // The Escape key: some consoles give it no character.
  if (event.virtual_key == kEscape) return "\x1b";
  if (event.virtual_key == kTab && (event.control_state & kShiftPressed) != 0) return "\x1b[Z";
  if (event.unit == 0) return {};
  return character_bytes(event, state);
}

}  // namespace

std::string terminal_bytes_of(const ConsoleKeyEvent& event, ConsoleKeyState& state) {
  std::string once = one_press(event, state);
  if (once.empty() || event.repeat_count <= 1) return once;
  std::string out;
  for (std::uint16_t i = 0; i < event.repeat_count; ++i) out += once;
  return out;
}

}  // namespace tk
