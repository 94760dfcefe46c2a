// The suite's own line editor: the keys typed at a terminal decoded, the answer changed as they
// ask, and the bytes that bring the screen in line with it. It works by character and counts
// cells in a UTF-8 locale, by byte elsewhere, and draws without cursor moves on a terminal that
// has none.
#ifndef TK_COMMON_CONSOLE_LINE_EDITOR_H_
#define TK_COMMON_CONSOLE_LINE_EDITOR_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "common/console/console_io.h"

namespace tk {

/// What the terminal is, as far as editing and drawing an answer go.
struct EditStyle {
  // Keys act on whole characters (a character with the combining marks after it) and cells are
  // counted by the width table; otherwise each byte is a character of one cell.
  bool utf8 = false;
  // The terminal takes cursor moves and erases; without them only the end of the answer
  // changes, and the keys that move the cursor are ignored.
  bool cursor_moves = true;
  // The row width: kScreenWidth, or the window's when that is narrower (at least 2).
  int width = kScreenWidth;
};

/// What one key typed at the keyboard asks the line editor to do.
enum class KeyKind {
  kCharacter,  // a character that goes into the answer
  kEnter,      // carriage return or line feed: the answer is complete
  kBackspace,  // DEL or ^H: remove the character left of the cursor
  kTab,        // blanks up to the next multiple of 8 cells of the answer
  kLeft,
  kRight,
  kHome,
  kEnd,
  kDelete,     // remove the character under the cursor
  kEraseLine,  // ^U: the answer becomes empty
  kBreak,      // ^C
  kSuspend,    // ^Z
  kIgnored,    // any other control byte or escape sequence
};

/// One decoded key; `text` holds the bytes of a kCharacter key.
struct Key {
  KeyKind kind = KeyKind::kIgnored;
  std::string text;
};

/// A key and the input bytes it took (0: the bytes begin a key that is not complete yet).
struct DecodedKey {
  Key key;
  std::size_t length = 0;
};

/// Decodes the first key of `bytes`, which are not empty; `utf8` joins the bytes of a character.
/// While `more_may_come`, an escape sequence or a UTF-8 character cut short gives length 0;
/// otherwise what has arrived of an escape sequence is taken as one ignored key, and each byte of
/// a cut character as a character of its own.
DecodedKey decode_key(std::string_view bytes, bool more_may_come, bool utf8 = false);

/// The answer being edited and the cursor's place in it (a character's start, or text.size()).
struct LineEditor {
  std::string text;
  std::size_t cursor = 0;
  EditStyle style;
};

/// Where the reading of an answer stands after a key.
enum class EditOutcome {
  kEditing,  // more keys are wanted
  kDone,     // Enter: the answer is complete
  kBreak,    // Ctrl-C
  kSuspend,  // Ctrl-Z: the program is to stop as a job and resume later
};

/// What a key did to the editor.
struct EditResult {
  EditOutcome outcome = EditOutcome::kEditing;
  bool beep = false;  // the key was refused because the answer is full
};

/// Changes the editor as `key` asks.
EditResult apply_key(LineEditor& editor, const Key& key);

/// What the screen shows of the answer after its prompt, and where the terminal's cursor is.
struct ScreenLine {
  // Cells count from the start of the prompt's row: row = cell / width, column = cell % width.
  EditStyle style;
  int start_column = 0;  // the cells of the prompt's row before the answer, 0..80
  std::string drawn;     // the answer as it stands on the screen
  std::size_t cell = 0;  // the terminal cursor's cell
  // The cursor has just written the last column of a row and rests there; the next printable
  // byte, or a line end, takes it to the next row (a wider terminal has it one column on).
  bool at_row_end = false;
  // The prompt's last character as shown, and its cells: written again to bring the cursor
  // back to the end of a row that the prompt filled.
  std::string before_start = " ";
  int before_start_cells = 1;
};

/// The screen line before typing, after a prompt's row of `start_column` cells.
/// `prompt_row` is that row as shown; only its last character is used.
ScreenLine start_screen_line(int start_column, EditStyle style = {},
                             std::string_view prompt_row = {});

/// The bytes that bring the screen in line with the editor.
/// The text is redrawn from its first change, what is left of a longer text is erased, and the
/// cursor goes where the editor's cursor is.
std::string draw(const LineEditor& editor, ScreenLine& screen);

/// The bytes that put the cursor after the answer's last character.
/// A full last row leaves the cursor at that row's end, where the console counts column 80.
std::string cursor_to_end(const LineEditor& editor, ScreenLine& screen);

/// The bytes that end the answer on screen: the cursor to the start of the row after it.
std::string end_answer(const LineEditor& editor, ScreenLine& screen);

/// The bytes that draw the prompt's row and the answer again once the window is `columns` wide.
/// They take the cursor to the start of the prompt's row, erase from there, write `prompt_row`
/// again and draw the answer in rows of the new width; `screen` and the editor's style then follow
/// that width. The rows up to the prompt's are counted as a terminal that wraps its rows anew at
/// the new width does, as most do.
std::string redraw_for_width(LineEditor& editor, ScreenLine& screen, int columns,
                             std::string_view prompt_row);

/// The edit width for a window of `columns` (0: not known).
int edit_width(int columns);

}  // namespace tk

#endif  // TK_COMMON_CONSOLE_LINE_EDITOR_H_
