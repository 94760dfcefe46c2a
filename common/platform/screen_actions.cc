/*
 * Turns a run of terminal bytes into a list of actions in one pass from front to back.
 * read_screen_actions splits the run into printable stretches, single control bytes and escape
 * sequences, and hands the body of each ESC [ sequence to add_control_sequence, which decodes its
 * numbers and final byte. Nothing is remembered between calls, so a caller must present the unused
 * tail again, followed by the bytes that come next.
 */
#include "common/platform/screen_actions.h"

namespace tk {

namespace {

constexpr char kEscape = 27;

// Bytes from 0x80 up count as printable, so UTF-8 passes through undecoded.
bool is_printable(unsigned char byte) {
  return byte == '\t' || (byte >= 0x20 && byte != 0x7f);
}

// The numbers of a control sequence, separated by ";"; a number left out is 0.
std::vector<int> numbers_of(std::string_view parameters) {
  // Starting with one 0 keeps the result from ever being empty, so numbers[0] can be read
  // unchecked; ";3" gives {0, 3}.
  std::vector<int> numbers(1, 0);
  for (char ch : parameters) {
    if (ch == ';') {
      numbers.push_back(0);
    } else if (ch >= '0' && ch <= '9' && numbers.back() < 10000) {
      // The test for less than 10000 stops a number at five digits, 99999 at most, so it cannot
      // overflow.
      numbers.back() = numbers.back() * 10 + (ch - '0');
    }
  }
  return numbers;
}

void add_control_sequence(std::string_view parameters, char final_byte,
                          std::vector<ScreenAction>& actions) {
  if (!parameters.empty() && (parameters[0] < '0' || parameters[0] > ';')) return;  // private
  std::vector<int> numbers = numbers_of(parameters);
  int first = numbers[0];
  int count = first == 0 ? 1 : first;
  ScreenAction action;
  action.count = count;
  switch (final_byte) {
    case 'A':
      action.kind = ScreenActionKind::kCursorUp;
      break;
    case 'B':
      action.kind = ScreenActionKind::kCursorDown;
      break;
    case 'C':
      action.kind = ScreenActionKind::kCursorRight;
      break;
    case 'D':
      action.kind = ScreenActionKind::kCursorLeft;
      break;
    case 'H':
    case 'f':
      action.kind = ScreenActionKind::kCursorTo;
      // Positions arrive counted from 1: "5;7" becomes row 4, column 6.
      action.row = count - 1;
      action.column = numbers.size() > 1 && numbers[1] > 0 ? numbers[1] - 1 : 0;
      break;
    case 'J':
      if (first == 0) {
        action.kind = ScreenActionKind::kEraseToEndOfScreen;
      } else if (first == 2) {
        action.kind = ScreenActionKind::kEraseScreen;
      } else {
        return;
      }
      break;
    case 'K':
      if (first != 0) return;
      action.kind = ScreenActionKind::kEraseToEndOfLine;
      break;
    default:
      return;
  }
  actions.push_back(action);
}

}  // namespace

std::size_t read_screen_actions(std::string_view bytes, std::vector<ScreenAction>& actions) {
  std::size_t at = 0;
  while (at < bytes.size()) {
    unsigned char byte = static_cast<unsigned char>(bytes[at]);
    if (is_printable(byte)) {
      std::size_t end = at;
      while (end < bytes.size() && is_printable(static_cast<unsigned char>(bytes[end]))) ++end;
      ScreenAction text;
      text.text = bytes.substr(at, end - at);
      actions.push_back(text);
      at = end;
      continue;
    }
    if (byte != kEscape) {
      ScreenAction action;
      if (byte == '\r') action.kind = ScreenActionKind::kCarriageReturn;
      if (byte == '\n') action.kind = ScreenActionKind::kLineFeed;
      if (byte == '\a') action.kind = ScreenActionKind::kBeep;
      if (byte == '\b') action.kind = ScreenActionKind::kCursorLeft;
      // A kind still at its default, kText, marks a control byte with no action here.
      if (action.kind != ScreenActionKind::kText) actions.push_back(action);
      ++at;
      continue;
    }
    // Stopping with `at` still on the ESC keeps it out of the returned count.
    if (at + 1 >= bytes.size()) break;
    if (bytes[at + 1] != '[') {
      at += 2;  // ESC and one byte: nothing this screen does
      continue;
    }
    std::size_t end = at + 2;
    while (end < bytes.size() && static_cast<unsigned char>(bytes[end]) >= 0x20 &&
           static_cast<unsigned char>(bytes[end]) <= 0x3f) {
      ++end;
    }
    if (end >= bytes.size()) break;
    add_control_sequence(bytes.substr(at + 2, end - at - 2), bytes[end], actions);
    at = end + 1;
  }
  return at;
}

}  // namespace tk
