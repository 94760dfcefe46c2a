#include "common/line_editor.h"

#include <algorithm>

namespace tk {

namespace {

// The control sequences the editor draws with, all of them here. The terminal's own wrap at
// its right edge is never relied on: the editor ends each row at column 80 itself, so a wider
// terminal shows what an 80-column one does.
constexpr std::string_view kCarriageReturn = "\r";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kEraseToEndOfLine = "\x1b[K";
constexpr std::string_view kEraseToEndOfScreen = "\x1b[J";
constexpr char kCursorUp = 'A';
constexpr char kCursorDown = 'B';
constexpr char kCursorRight = 'C';
constexpr char kCursorLeft = 'D';

constexpr char kEscape = 27;
constexpr std::size_t kTabWidth = 8;
constexpr std::size_t kWidth = static_cast<std::size_t>(kScreenWidth);

void cursor_move(std::string& out, std::size_t count, char direction) {
  out += "\x1b[";
  out += std::to_string(count);
  out += direction;
}

bool in_range(char ch, int low, int high) {
  unsigned char byte = static_cast<unsigned char>(ch);
  return byte >= low && byte <= high;
}

bool is_parameter_byte(char ch) {
  return in_range(ch, 0x30, 0x3f);
}
bool is_intermediate_byte(char ch) {
  return in_range(ch, 0x20, 0x2f);
}
bool is_final_byte(char ch) {
  return in_range(ch, 0x40, 0x7e);
}

DecodedKey key_of(KeyKind kind, std::size_t length) {
  return {Key{kind, 0}, length};
}

// A sequence cut short: wait for the rest while it may come, else drop what has arrived.
DecodedKey unfinished(std::string_view bytes, bool more_may_come) {
  return more_may_come ? DecodedKey{} : key_of(KeyKind::kIgnored, bytes.size());
}

// A fixed-length sequence of `length` bytes, all of them ignored.
DecodedKey fixed_length(std::string_view bytes, std::size_t length, bool more_may_come) {
  if (bytes.size() < length) return unfinished(bytes, more_may_come);
  return key_of(KeyKind::kIgnored, length);
}

KeyKind csi_key(std::string_view parameters, char final_byte) {
  if (parameters.empty()) {
    switch (final_byte) {
      case 'C':
        return KeyKind::kRight;
      case 'D':
        return KeyKind::kLeft;
      case 'H':
        return KeyKind::kHome;
      case 'F':
        return KeyKind::kEnd;
      default:
        return KeyKind::kIgnored;
    }
  }
  if (final_byte != '~') return KeyKind::kIgnored;
  if (parameters == "1" || parameters == "7") return KeyKind::kHome;
  if (parameters == "4" || parameters == "8") return KeyKind::kEnd;
  if (parameters == "3") return KeyKind::kDelete;
  return KeyKind::kIgnored;  // function keys, Insert, Page Up/Down, paste markers 200 and 201
}

// ESC [ (parameters) (intermediates) final, and the two forms that do not follow that grammar:
// the Linux console's ESC [ [ letter for F1..F5 and the X10 mouse report ESC [ M b x y.
DecodedKey decode_csi(std::string_view bytes, bool more_may_come) {
  if (bytes.size() < 3) return unfinished(bytes, more_may_come);
  if (bytes[2] == '[') return fixed_length(bytes, 4, more_may_come);
  if (bytes[2] == 'M') return fixed_length(bytes, 6, more_may_come);
  std::size_t end = 2;
  while (end < bytes.size() && is_parameter_byte(bytes[end])) ++end;
  std::size_t parameters_end = end;
  while (end < bytes.size() && is_intermediate_byte(bytes[end])) ++end;
  if (end == bytes.size()) return unfinished(bytes, more_may_come);
  // A byte that cannot be part of the sequence ends it; that byte is a key of its own.
  if (!is_final_byte(bytes[end])) return key_of(KeyKind::kIgnored, end);
  KeyKind kind =
      parameters_end == end ? csi_key(bytes.substr(2, end - 2), bytes[end]) : KeyKind::kIgnored;
  return key_of(kind, end + 1);
}

// ESC O (parameters) final: keypad and function keys in application mode.
DecodedKey decode_ss3(std::string_view bytes, bool more_may_come) {
  std::size_t end = 2;
  while (end < bytes.size() && is_parameter_byte(bytes[end])) ++end;
  if (end == bytes.size()) return unfinished(bytes, more_may_come);
  if (!is_final_byte(bytes[end])) return key_of(KeyKind::kIgnored, end);
  KeyKind kind = KeyKind::kIgnored;
  if (end == 2) {
    switch (bytes[end]) {
      case 'C':
        kind = KeyKind::kRight;
        break;
      case 'D':
        kind = KeyKind::kLeft;
        break;
      case 'H':
        kind = KeyKind::kHome;
        break;
      case 'F':
        kind = KeyKind::kEnd;
        break;
      default:
        break;
    }
  }
  return key_of(kind, end + 1);
}

DecodedKey decode_escape(std::string_view bytes, bool more_may_come) {
  if (bytes.size() < 2) return unfinished(bytes, more_may_come);
  char next = bytes[1];
  if (next == '[') return decode_csi(bytes, more_may_come);
  if (next == 'O') return decode_ss3(bytes, more_may_come);
  // A lone Escape before a control byte or another Escape; the next byte is its own key.
  if (!in_range(next, 0x20, 0x7e)) return key_of(KeyKind::kIgnored, 1);
  return key_of(KeyKind::kIgnored, 2);  // Alt with a key
}

void insert(LineEditor& editor, std::size_t count, char byte) {
  editor.text.insert(editor.cursor, count, byte);
  editor.cursor += count;
}

// Takes the cursor to `cell` so that the next byte is written there.
void move_to(std::string& out, ScreenLine& screen, std::size_t cell) {
  if (screen.at_row_end) {
    screen.at_row_end = false;
    if (cell == screen.cell) {
      out += kLineEnd;
      return;
    }
    out += kCarriageReturn;
    screen.cell -= kWidth;
  }
  std::size_t row = cell / kWidth;
  std::size_t current_row = screen.cell / kWidth;
  if (row > current_row) cursor_move(out, row - current_row, kCursorDown);
  if (row < current_row) cursor_move(out, current_row - row, kCursorUp);
  std::size_t column = cell % kWidth;
  std::size_t current_column = screen.cell % kWidth;
  if (column == 0 && current_column != 0) {
    out += kCarriageReturn;
  } else if (column > current_column) {
    cursor_move(out, column - current_column, kCursorRight);
  } else if (column < current_column) {
    cursor_move(out, current_column - column, kCursorLeft);
  }
  screen.cell = cell;
}

void put(std::string& out, ScreenLine& screen, std::size_t cell, char byte) {
  if (screen.cell != cell || screen.at_row_end) move_to(out, screen, cell);
  out += byte;
  screen.cell = cell + 1;
  screen.at_row_end = screen.cell % kWidth == 0;
}

void place_cursor(std::string& out, ScreenLine& screen, std::size_t index) {
  std::size_t start = static_cast<std::size_t>(screen.start_column);
  std::size_t cell = start + index;
  std::size_t length = screen.drawn.size();
  bool full_row_before = index == length && cell > 0 && cell % kWidth == 0;
  if (!full_row_before) {
    if (screen.cell != cell || screen.at_row_end) move_to(out, screen, cell);
    return;
  }
  // After a full row the console counts column 80, where only the next byte moves down; the
  // terminal is put in that same state by writing the row's last character again.
  if (screen.at_row_end && screen.cell == cell) return;
  move_to(out, screen, cell - 1);
  put(out, screen, cell - 1, length == 0 ? screen.before_start : screen.drawn[length - 1]);
}

}  // namespace

DecodedKey decode_key(std::string_view bytes, bool more_may_come) {
  char byte = bytes[0];
  switch (byte) {
    case '\r':
      // A pasted line may end in CR LF; that is one Enter, not two.
      return key_of(KeyKind::kEnter, bytes.size() > 1 && bytes[1] == '\n' ? 2 : 1);
    case '\n':
      return key_of(KeyKind::kEnter, 1);
    case 127:
    case 8:
      return key_of(KeyKind::kBackspace, 1);
    case '\t':
      return key_of(KeyKind::kTab, 1);
    case 3:
      return key_of(KeyKind::kBreak, 1);
    case 26:
      return key_of(KeyKind::kSuspend, 1);
    case 21:
      return key_of(KeyKind::kEraseLine, 1);
    case kEscape:
      return decode_escape(bytes, more_may_come);
    default:
      break;
  }
  if (in_range(byte, 0, 31)) return key_of(KeyKind::kIgnored, 1);
  return {Key{KeyKind::kCharacter, byte}, 1};
}

EditResult apply_key(LineEditor& editor, Key key) {
  std::string& text = editor.text;
  switch (key.kind) {
    case KeyKind::kCharacter:
      if (text.size() >= kAnswerLimit) return {EditOutcome::kEditing, true};
      insert(editor, 1, key.byte);
      break;
    case KeyKind::kTab: {
      if (text.size() >= kAnswerLimit) return {EditOutcome::kEditing, true};
      std::size_t blanks = kTabWidth - editor.cursor % kTabWidth;
      insert(editor, std::min(blanks, kAnswerLimit - text.size()), ' ');
      break;
    }
    case KeyKind::kBackspace:
      if (editor.cursor > 0) {
        --editor.cursor;
        text.erase(editor.cursor, 1);
      }
      break;
    case KeyKind::kDelete:
      if (editor.cursor < text.size()) text.erase(editor.cursor, 1);
      break;
    case KeyKind::kLeft:
      if (editor.cursor > 0) --editor.cursor;
      break;
    case KeyKind::kRight:
      if (editor.cursor < text.size()) ++editor.cursor;
      break;
    case KeyKind::kHome:
      editor.cursor = 0;
      break;
    case KeyKind::kEnd:
      editor.cursor = text.size();
      break;
    case KeyKind::kEraseLine:
      text.clear();
      editor.cursor = 0;
      break;
    case KeyKind::kEnter:
      return {EditOutcome::kDone, false};
    case KeyKind::kBreak:
      return {EditOutcome::kBreak, false};
    case KeyKind::kSuspend:
      return {EditOutcome::kSuspend, false};
    case KeyKind::kIgnored:
      break;
  }
  return {};
}

ScreenLine start_screen_line(int start_column, char before_start) {
  ScreenLine screen;
  screen.before_start = before_start;
  screen.start_column = std::clamp(start_column, 0, kScreenWidth);
  screen.cell = static_cast<std::size_t>(screen.start_column);
  // A prompt that filled its row leaves the cursor at the row's end.
  screen.at_row_end = screen.start_column == kScreenWidth;
  return screen;
}

std::string draw(const LineEditor& editor, ScreenLine& screen) {
  std::string out;
  const std::string& text = editor.text;
  std::size_t start = static_cast<std::size_t>(screen.start_column);
  std::size_t first_change = static_cast<std::size_t>(
      std::mismatch(text.begin(), text.end(), screen.drawn.begin(), screen.drawn.end()).first -
      text.begin());
  for (std::size_t i = first_change; i < text.size(); ++i) put(out, screen, start + i, text[i]);
  std::size_t old_length = screen.drawn.size();
  if (old_length > text.size()) {
    std::size_t end = start + text.size();
    move_to(out, screen, end);
    bool same_row = (start + old_length - 1) / kWidth == end / kWidth;
    out += same_row ? kEraseToEndOfLine : kEraseToEndOfScreen;
  }
  screen.drawn = text;
  place_cursor(out, screen, std::min(editor.cursor, text.size()));
  return out;
}

std::string cursor_to_end(const LineEditor& editor, ScreenLine& screen) {
  std::string out;
  place_cursor(out, screen, editor.text.size());
  return out;
}

std::string end_answer(const LineEditor& editor, ScreenLine& screen) {
  std::string out = cursor_to_end(editor, screen);
  if (screen.at_row_end) {
    // The row is full: one line end takes the cursor to the next row, not two.
    out += kLineEnd;
  } else {
    out += kLineEnd;
    screen.cell = (screen.cell / kWidth + 1) * kWidth;
  }
  screen.at_row_end = false;
  return out;
}

}  // namespace tk
