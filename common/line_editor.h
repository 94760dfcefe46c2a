#ifndef TK_COMMON_LINE_EDITOR_H_
#define TK_COMMON_LINE_EDITOR_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "common/console_io.h"

namespace tk {

/// The most characters an answer holds; one more is refused with a beep.
inline constexpr std::size_t kAnswerLimit = 255;

/// What one key typed at the keyboard asks the line editor to do.
enum class KeyKind {
  kCharacter,  // a byte that goes into the answer
  kEnter,      // carriage return or line feed: the answer is complete
  kBackspace,  // DEL or ^H: remove the character left of the cursor
  kTab,        // blanks up to the next multiple of 8 columns of the answer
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

/// One decoded key; `byte` is the character of a kCharacter key.
struct Key {
  KeyKind kind = KeyKind::kIgnored;
  char byte = 0;
};

/// A key and the input bytes it took (0: the bytes begin a key that is not complete yet).
struct DecodedKey {
  Key key;
  std::size_t length = 0;
};

// While `more_may_come`, an escape sequence cut short gives length 0; otherwise what has
// arrived of it is taken as one ignored key.
/// Decodes the first key of `bytes`, which are not empty.
DecodedKey decode_key(std::string_view bytes, bool more_may_come);

/// The answer being edited and the cursor's place in it (0..text.size()).
struct LineEditor {
  std::string text;
  std::size_t cursor = 0;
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
EditResult apply_key(LineEditor& editor, Key key);

// Cells count from the start of the prompt's row: row = cell / 80, column = cell % 80.
/// What the screen shows of the answer after its prompt, and where the terminal's cursor is.
struct ScreenLine {
  int start_column = 0;  // where the prompt ends, 0..80
  std::string drawn;     // the answer as it stands on the screen
  std::size_t cell = 0;  // the terminal cursor's cell
  // The cursor has just written the last column of a row and rests there; the next printable
  // byte, or a line end, takes it to the next row (a wider terminal has it one column on).
  bool at_row_end = false;
  // The prompt's last character, written again to bring the cursor back to the end of a row
  // that the prompt filled.
  char before_start = ' ';
};

/// The screen line before typing, after a prompt ending at `start_column` with `before_start`.
ScreenLine start_screen_line(int start_column, char before_start = ' ');

// The text is redrawn from its first change, what is left of a longer text is erased, and the
// cursor goes where the editor's cursor is.
/// The bytes that bring the screen in line with the editor.
std::string draw(const LineEditor& editor, ScreenLine& screen);

// A full last row leaves the cursor at that row's end, where the console counts column 80.
/// The bytes that put the cursor after the answer's last character.
std::string cursor_to_end(const LineEditor& editor, ScreenLine& screen);

/// The bytes that end the answer on screen: the cursor to the start of the row after it.
std::string end_answer(const LineEditor& editor, ScreenLine& screen);

}  // namespace tk

#endif  // TK_COMMON_LINE_EDITOR_H_
