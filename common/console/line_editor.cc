// The line editor's work: keys decoded from the bytes a terminal sends, the answer edited by
// character, and the least drawing that brings the screen in line with it. The editor ends every
// row itself, so it never depends on how a terminal wraps at its right edge.

#include "common/console/line_editor.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "common/console/shown_text.h"
#include "common/console/utf8.h"

namespace tk {

namespace {

// The control sequences the editor draws with, all of them here. The terminal's own wrap at
// its right edge is never relied on: the editor ends each row at column 80 itself (at the
// window's edge when that is narrower), so a wider terminal shows what an 80-column one does.
constexpr std::string_view kCarriageReturn = "\r";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kEraseToEndOfLine = "\x1b[K";
constexpr std::string_view kEraseToEndOfScreen = "\x1b[J";
constexpr char kCursorUp = 'A';
constexpr char kCursorRight = 'C';
constexpr char kCursorLeft = 'D';

constexpr char kEscape = 27;
constexpr char kBackspaceByte = 8;
constexpr std::size_t kTabWidth = 8;
constexpr int kNarrowestEdit = 2;  // a wide character must fit on a row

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
  return {Key{kind, {}}, length};
}

DecodedKey character_key(std::string_view bytes, std::size_t length) {
  return {Key{KeyKind::kCharacter, std::string(bytes.substr(0, length))}, length};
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

ScreenKind kind_of(const EditStyle& style) {
  return style.utf8 ? ScreenKind::kUtf8Terminal : ScreenKind::kTerminal;
}

// The end of the character that starts at `at`: one byte, or in UTF-8 one character (or a byte
// that is none) with the combining marks after it, so that the cursor never stands between a
// letter and its accent.
std::size_t character_end(std::string_view text, std::size_t at, const EditStyle& style) {
  if (!style.utf8) return at + 1;
  std::size_t end = at + shown_character(text.substr(at), ScreenKind::kUtf8Terminal).length;
  while (end < text.size()) {
    ShownCharacter next = shown_character(text.substr(end), ScreenKind::kUtf8Terminal);
    if (next.cells != 0 || next.stand_in) break;
    end += next.length;
  }
  return end;
}

// The start of the character that ends at `at` (a character's start or the end, above 0).
std::size_t character_start(std::string_view text, std::size_t at, const EditStyle& style) {
  if (!style.utf8) return at - 1;
  std::size_t start = 0;
  for (std::size_t next = 0; next < at; next = character_end(text, next, style)) start = next;
  return start;
}

void insert(LineEditor& editor, std::string_view bytes) {
  editor.text.insert(editor.cursor, bytes);
  std::size_t after = editor.cursor + bytes.size();
  // What was typed may join a combining mark after it into one character; the cursor goes
  // after that whole character.
  std::size_t boundary = 0;
  while (boundary < after) boundary = character_end(editor.text, boundary, editor.style);
  editor.cursor = boundary;
}

// One piece of the answer as drawn: a character, or one byte of a stand-in (which may be split
// by a row's end, as any run of characters may).
struct Piece {
  std::size_t offset;  // where its character starts in the text
  std::size_t cell;
  int cells;  // 0: joins the piece before it
  ShownCharacter shown;
  std::size_t shown_from;  // the piece's bytes of `shown`
  std::size_t shown_size;

  std::string_view bytes() const { return shown.shown().substr(shown_from, shown_size); }
  bool same_as(const Piece& other) const {
    return cell == other.cell && cells == other.cells && bytes() == other.bytes();
  }
};

struct Layout {
  std::vector<Piece> pieces;
  std::size_t end = 0;  // the cell after the last piece
};

std::size_t row_width(const EditStyle& style) {
  // Without cursor moves the terminal wraps the answer itself, and the editor never looks.
  return style.cursor_moves ? static_cast<std::size_t>(style.width)
                            : std::numeric_limits<std::size_t>::max();
}

// How a text is laid out: an answer, or the prompt's row, which is shown text already.
enum class Text { kAnswer, kPromptRow };

// Where each piece of `text` stands when it starts at cell `start`, in rows of `width`. A wide
// character that would cross a row's end starts the next row, leaving the last cell blank, as
// terminals do. A combining mark at the start of an answer is drawn on a blank of its own: the
// terminal would put it on the prompt's last character, where nothing could take it away.
Layout lay_out(std::string_view text, const EditStyle& style, std::size_t start, std::size_t width,
               Text what = Text::kAnswer) {
  Layout layout;
  std::size_t cell = start;
  for (std::size_t offset = 0; offset < text.size();) {
    ShownCharacter shown = shown_character(text.substr(offset), kind_of(style));
    if (offset == 0 && what == Text::kAnswer && shown.cells == 0 && !shown.stand_in) {
      layout.pieces.push_back({0, cell++, 1, shown_character(" ", kind_of(style)), 0, 1});
    }
    if (shown.stand_in) {
      for (std::size_t i = 0; i < shown.size; ++i)
        layout.pieces.push_back({offset, cell++, 1, shown, i, 1});
    } else {
      if (shown.cells == 2 && cell % width == width - 1) ++cell;
      layout.pieces.push_back({offset, cell, shown.cells, shown, 0, shown.size});
      cell += shown.cells;
    }
    offset += shown.length;
  }
  layout.end = cell;
  return layout;
}

// The layout of an answer on the screen.
Layout lay_out(std::string_view text, const ScreenLine& screen, std::size_t start) {
  return lay_out(text, screen.style, start, row_width(screen.style));
}

// The cells that the answer's `text` takes, row ends aside.
std::size_t answer_cells(std::string_view text, const EditStyle& style) {
  return lay_out(text, style, 0, std::numeric_limits<std::size_t>::max()).end;
}

// The first piece that is to be drawn again: the first that differs, or the character that a
// changed combining mark belongs to.
std::size_t first_change(const Layout& before, const Layout& after) {
  std::size_t common = std::min(before.pieces.size(), after.pieces.size());
  std::size_t first = 0;
  while (first < common && before.pieces[first].same_as(after.pieces[first])) ++first;
  auto joins = [](const Layout& layout, std::size_t at) {
    return at < layout.pieces.size() && layout.pieces[at].cells == 0;
  };
  while (first > 0 && (joins(before, first) || joins(after, first))) --first;
  return first;
}

// Takes the cursor to `cell` so that the next byte is written there.
void move_to(std::string& out, ScreenLine& screen, std::size_t cell) {
  std::size_t width = row_width(screen.style);
  if (screen.at_row_end) {
    screen.at_row_end = false;
    if (cell == screen.cell) {
      out += kLineEnd;
      return;
    }
    out += kCarriageReturn;
    screen.cell -= width;
  }
  std::size_t row = cell / width;
  std::size_t current_row = screen.cell / width;
  std::size_t column = cell % width;
  std::size_t current_column = screen.cell % width;
  // Down by line ends, which also open a row that the answer has not reached before; a cursor
  // move would stop at the screen's last row.
  for (std::size_t down = current_row; down < row; ++down) {
    out += kLineEnd;
    current_column = 0;
  }
  if (row < current_row) cursor_move(out, current_row - row, kCursorUp);
  if (column == 0 && current_column != 0) {
    out += kCarriageReturn;
  } else if (column > current_column) {
    cursor_move(out, column - current_column, kCursorRight);
  } else if (column < current_column) {
    cursor_move(out, current_column - column, kCursorLeft);
  }
  screen.cell = cell;
}

void put(std::string& out, ScreenLine& screen, std::size_t cell, std::string_view bytes,
         int cells) {
  if (cells == 0) {
    // A combining mark follows the character it belongs to, also at a row's end.
    if (screen.cell != cell) move_to(out, screen, cell);
    out += bytes;
    return;
  }
  if (screen.cell != cell || screen.at_row_end) move_to(out, screen, cell);
  out += bytes;
  screen.cell = cell + static_cast<std::size_t>(cells);
  screen.at_row_end = screen.cell % row_width(screen.style) == 0;
}

void put(std::string& out, ScreenLine& screen, const Piece& piece) {
  put(out, screen, piece.cell, piece.bytes(), piece.cells);
}

void place_cursor(std::string& out, ScreenLine& screen, const Layout& layout, std::size_t index) {
  std::size_t cell = layout.end;
  for (const Piece& piece : layout.pieces) {
    if (piece.offset == index) {
      cell = piece.cell;
      break;
    }
  }
  std::size_t width = row_width(screen.style);
  bool full_row_before = cell == layout.end && cell > 0 && cell % width == 0;
  if (!full_row_before) {
    if (screen.cell != cell || screen.at_row_end) move_to(out, screen, cell);
    return;
  }
  // After a full row the console counts column 80, where only the next byte moves down; the
  // terminal is put in that same state by writing the row's last character again, with the
  // marks that belong to it.
  if (screen.at_row_end && screen.cell == cell) return;
  std::size_t last = layout.pieces.size();
  while (last > 0 && layout.pieces[last - 1].cells == 0) --last;
  if (last == 0) {
    put(out, screen, cell - static_cast<std::size_t>(screen.before_start_cells),
        screen.before_start, screen.before_start_cells);
  } else {
    --last;
  }
  for (std::size_t i = last; i < layout.pieces.size(); ++i) put(out, screen, layout.pieces[i]);
}

std::size_t start_cell(const ScreenLine& screen) {
  return static_cast<std::size_t>(screen.start_column);
}

// Without cursor moves only the end of the answer changes: what is gone is rubbed out with
// backspace, blank, backspace, and what is new is written after it.
std::string draw_at_end(const LineEditor& editor, ScreenLine& screen) {
  Layout before = lay_out(screen.drawn, screen, 0);
  Layout after = lay_out(editor.text, screen, 0);
  std::size_t first = first_change(before, after);
  std::size_t kept_cells = first < before.pieces.size() ? before.pieces[first].cell : before.end;
  std::size_t gone = before.end - kept_cells;
  std::string out(gone, kBackspaceByte);
  out.append(gone, ' ');
  out.append(gone, kBackspaceByte);
  for (std::size_t i = first; i < after.pieces.size(); ++i) out += after.pieces[i].bytes();
  screen.drawn = editor.text;
  return out;
}

// The rows from the prompt's row down to the cursor once the terminal has wrapped its rows
// anew at `columns`. The prompt's row and the answer up to the first row end that the editor
// made are one line for the terminal, which wrapped the prompt itself; each later row of the
// editor is a line of its own. Each line is wrapped at the new width, a wide character that
// does not fit going to the next row, and the cursor stays on its character.
std::size_t rows_to_prompt_after_rewrap(const ScreenLine& screen, std::string_view prompt_row,
                                        int columns) {
  struct Unit {
    std::size_t cell;
    int cells;
    bool line_start;
  };
  std::vector<Unit> units;
  const std::size_t width = row_width(screen.style);
  const std::size_t start = start_cell(screen);
  std::size_t cell = 0;
  for (const Piece& piece :
       lay_out(prompt_row, screen.style, 0, row_width(screen.style), Text::kPromptRow).pieces) {
    units.push_back({cell, piece.cells, false});
    cell += static_cast<std::size_t>(piece.cells);
  }
  for (; cell < start; ++cell) units.push_back({cell, 1, false});
  for (const Piece& piece : lay_out(screen.drawn, screen, start).pieces) {
    // The blank that a wide character left at a row's end.
    for (; cell < piece.cell; ++cell) units.push_back({cell, 1, false});
    bool row_start = piece.cells > 0 && piece.cell > 0 && piece.cell % width == 0;
    units.push_back({piece.cell, piece.cells, row_start});
    cell = piece.cell + static_cast<std::size_t>(piece.cells);
  }
  const std::size_t window = static_cast<std::size_t>(columns);
  const std::size_t cursor = screen.at_row_end ? screen.cell - 1 : screen.cell;
  std::size_t row = 0;
  std::size_t column = 0;
  for (const Unit& unit : units) {
    if (unit.line_start || (unit.cells > 0 && column + unit.cells > window)) {
      ++row;
      column = 0;
    }
    if (unit.cells > 0 && cursor >= unit.cell && cursor < unit.cell + unit.cells) return row;
    column += static_cast<std::size_t>(unit.cells);
  }
  // After the last character: on the next row when the line has just filled its last one.
  return column >= window ? row + 1 : row;
}

}  // namespace

DecodedKey decode_key(std::string_view bytes, bool more_may_come, bool utf8) {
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
  if (!utf8 || in_range(byte, 0, 0x7f)) return character_key(bytes, 1);
  Utf8Character decoded = decode_utf8(bytes);
  if (decoded.status == Utf8Status::kIncomplete && more_may_come) return {};
  // A byte that begins no character is kept as it is, one key of its own.
  return character_key(bytes, decoded.status == Utf8Status::kCharacter ? decoded.length : 1);
}

EditResult apply_key(LineEditor& editor, const Key& key) {
  std::string& text = editor.text;
  const EditStyle& style = editor.style;
  switch (key.kind) {
    case KeyKind::kCharacter:
      if (text.size() + key.text.size() > kAnswerLimit) return {EditOutcome::kEditing, true};
      insert(editor, key.text);
      break;
    case KeyKind::kTab: {
      if (text.size() >= kAnswerLimit) return {EditOutcome::kEditing, true};
      std::size_t cells = answer_cells(std::string_view(text).substr(0, editor.cursor), style);
      std::size_t blanks = kTabWidth - cells % kTabWidth;
      insert(editor, std::string(std::min(blanks, kAnswerLimit - text.size()), ' '));
      break;
    }
    case KeyKind::kBackspace:
      if (editor.cursor > 0) {
        std::size_t start = character_start(text, editor.cursor, style);
        text.erase(start, editor.cursor - start);
        editor.cursor = start;
      }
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
    default:
      // Without cursor moves the cursor stays at the end: the keys that move it do nothing.
      if (!style.cursor_moves) break;
      switch (key.kind) {
        case KeyKind::kDelete:
          if (editor.cursor < text.size()) {
            text.erase(editor.cursor, character_end(text, editor.cursor, style) - editor.cursor);
          }
          break;
        case KeyKind::kLeft:
          if (editor.cursor > 0) editor.cursor = character_start(text, editor.cursor, style);
          break;
        case KeyKind::kRight:
          if (editor.cursor < text.size())
            editor.cursor = character_end(text, editor.cursor, style);
          break;
        case KeyKind::kHome:
          editor.cursor = 0;
          break;
        case KeyKind::kEnd:
          editor.cursor = text.size();
          break;
        default:
          break;
      }
      break;
  }
  return {};
}

int edit_width(int columns) {
  if (columns <= 0) return kScreenWidth;
  return std::clamp(columns, kNarrowestEdit, kScreenWidth);
}

ScreenLine start_screen_line(int start_column, EditStyle style, std::string_view prompt_row) {
  ScreenLine screen;
  style.width = std::clamp(style.width, kNarrowestEdit, kScreenWidth);
  screen.style = style;
  screen.start_column = std::clamp(start_column, 0, kScreenWidth);
  screen.cell = start_cell(screen);
  // A prompt that filled its row leaves the cursor at the row's end.
  screen.at_row_end =
      style.cursor_moves && screen.start_column > 0 && screen.start_column % style.width == 0;
  // The prompt row's last character with its marks: the row is shown text already, which
  // lay_out takes as it is.
  Layout row = lay_out(prompt_row, style, 0, row_width(style), Text::kPromptRow);
  std::size_t last = row.pieces.size();
  while (last > 0 && row.pieces[last - 1].cells == 0) --last;
  if (last > 0) {
    screen.before_start.clear();
    screen.before_start_cells = row.pieces[last - 1].cells;
    for (std::size_t i = last - 1; i < row.pieces.size(); ++i) {
      screen.before_start += row.pieces[i].bytes();
    }
  }
  return screen;
}

std::string draw(const LineEditor& editor, ScreenLine& screen) {
  if (!screen.style.cursor_moves) return draw_at_end(editor, screen);
  std::string out;
  std::size_t start = start_cell(screen);
  Layout before = lay_out(screen.drawn, screen, start);
  Layout after = lay_out(editor.text, screen, start);
  std::size_t first = first_change(before, after);
  for (std::size_t i = first; i < after.pieces.size(); ++i) {
    const Piece& piece = after.pieces[i];
    std::size_t previous_end =
        i == 0 ? start : after.pieces[i - 1].cell + after.pieces[i - 1].cells;
    // The cell that a wide character left blank at a row's end.
    for (std::size_t gap = previous_end; gap < piece.cell; ++gap) put(out, screen, gap, " ", 1);
    put(out, screen, piece);
  }
  if (before.end > after.end) {
    move_to(out, screen, after.end);
    std::size_t width = row_width(screen.style);
    bool same_row = (before.end - 1) / width == after.end / width;
    out += same_row ? kEraseToEndOfLine : kEraseToEndOfScreen;
  }
  screen.drawn = editor.text;
  place_cursor(out, screen, after, std::min(editor.cursor, editor.text.size()));
  return out;
}

std::string cursor_to_end(const LineEditor& editor, ScreenLine& screen) {
  std::string out;
  if (!screen.style.cursor_moves) return out;  // the cursor never leaves the end
  place_cursor(out, screen, lay_out(editor.text, screen, start_cell(screen)), editor.text.size());
  return out;
}

std::string end_answer(const LineEditor& editor, ScreenLine& screen) {
  std::string out = cursor_to_end(editor, screen);
  if (screen.at_row_end || !screen.style.cursor_moves) {
    // The row is full: one line end takes the cursor to the next row, not two.
    out += kLineEnd;
  } else {
    out += kLineEnd;
    std::size_t width = row_width(screen.style);
    screen.cell = (screen.cell / width + 1) * width;
  }
  screen.at_row_end = false;
  return out;
}

std::string redraw_for_width(LineEditor& editor, ScreenLine& screen, int columns,
                             std::string_view prompt_row) {
  if (!screen.style.cursor_moves || columns <= 0) return {};
  std::size_t rows_up = rows_to_prompt_after_rewrap(screen, prompt_row, columns);
  std::string out;
  if (rows_up > 0) cursor_move(out, rows_up, kCursorUp);
  out += kCarriageReturn;
  out += kEraseToEndOfScreen;
  out += prompt_row;
  EditStyle style = screen.style;
  style.width = edit_width(columns);
  editor.style.width = style.width;
  screen = start_screen_line(screen.start_column, style, prompt_row);
  out += draw(editor, screen);
  return out;
}

}  // namespace tk
