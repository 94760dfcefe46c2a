// The bytes that the programs write to a terminal, read back as what they ask the screen to do,
// for a console that has no escape sequences of its own and does each thing through its API.
#ifndef TK_COMMON_PLATFORM_SCREEN_ACTIONS_H_
#define TK_COMMON_PLATFORM_SCREEN_ACTIONS_H_

#include <cstddef>
#include <string_view>
#include <vector>

namespace tk {

/// What one run of screen bytes asks for.
enum class ScreenActionKind {
  kText,            // printable bytes (UTF-8 and tabs included), written at the cursor
  kCarriageReturn,  // the cursor to the start of its row
  kLineFeed,        // a line end: the cursor to the start of the next row
  kBeep,
  kCursorUp,  // `count` rows up, staying on the screen
  kCursorDown,
  kCursorRight,
  kCursorLeft,
  kCursorTo,  // to `row`, `column` of the screen, counted from 0
  kEraseToEndOfLine,
  kEraseToEndOfScreen,
  kEraseScreen,  // every row of the screen, the cursor staying where it is
};

/// One action; `text` points into the bytes that were read.
struct ScreenAction {
  ScreenActionKind kind = ScreenActionKind::kText;
  std::string_view text;
  int count = 1;
  int row = 0;
  int column = 0;
};

// Sequences that ask for something else (colours, modes) and other control bytes are dropped.
/// Appends the actions of `bytes` and returns how many bytes they used: an escape sequence cut
/// short at the end is left for the next call.
std::size_t read_screen_actions(std::string_view bytes, std::vector<ScreenAction>& actions);

}  // namespace tk

#endif  // TK_COMMON_PLATFORM_SCREEN_ACTIONS_H_
