#ifndef TK_COMMON_CONSOLE_CONSOLE_IO_H_
#define TK_COMMON_CONSOLE_CONSOLE_IO_H_

// The screen and keyboard behind the console, as one small interface, so that the console's rules
// are tested against a fake and the real terminal or plain input stays in one place.

#include <cstddef>
#include <string>
#include <string_view>

#include "common/console/shown_text.h"
#include "common/platform/files.h"

namespace tk {

/// The screen width in columns, where the console wraps and the line editor starts a new row.
inline constexpr int kScreenWidth = 80;

/// The most bytes an answer holds; a character that does not fit whole is refused with a beep.
inline constexpr std::size_t kAnswerLimit = 255;

/// How the reading of one answer ended.
enum class AnswerStatus {
  kAnswer,      // a whole answer was read (ended by Enter, a line feed, or the last line of input)
  kEndOfInput,  // standard input ended before any byte of the answer
  kBreak,       // Ctrl-C was typed while the answer was being edited
};

/// The screen and keyboard as the console operations see them: the one place that touches them.
class ConsoleIo {
 public:
  virtual ~ConsoleIo() = default;
  /// Writes bytes to the screen exactly as given.
  virtual void write(std::string_view bytes) = 0;
  /// Writes out whatever write() still holds.
  virtual void flush() = 0;
  /// Writes out the screen, then `line` and a line end to standard error, where words for
  /// people go beside the transcript; `line` is the suite's own text, shown as it is.
  virtual void tell(std::string_view line) = 0;
  /// Reads one answer of at most 255 bytes; `column` is the screen column where typing starts.
  virtual AnswerStatus read_answer(int column, std::string& answer) = 0;
  /// True when the console itself must show the answer after reading it (plain input).
  virtual bool echo_answers() const = 0;
  /// Waits for one key without echo after discarding pending keys; plain input does not wait.
  virtual void wait_key() = 0;
  /// True when clear_screen may send escape sequences (a terminal whose TERM is set, not "dumb").
  virtual bool screen_is_terminal() const = 0;
  /// How the screen shows the bytes of texts: as they are, or made safe for a terminal.
  /// Made safe whenever standard output is a terminal, whatever TERM says.
  virtual ScreenKind screen_kind() const = 0;
};

/// How a screen on `output` shows texts.
/// Made safe when it is a terminal, by the character set of the locale that the environment names.
ScreenKind screen_kind_of(const platform::File& output);

/// How `output` shows a program's own messages and reports, which quote names and bytes of files
/// but, unlike a dialogue's transcript, owe them no faithfulness: as a screen on it shows texts
/// when it is a terminal, elsewhere as ScreenKind::kUtf8Text, so that no pipe or file holds a
/// control byte that a later reader's terminal would act on.
ScreenKind message_kind_of(const platform::File& output);

/// Writes `line` and a line end to standard error; a failure loses them.
void tell_on_standard_error(std::string_view line) noexcept;

}  // namespace tk

#endif  // TK_COMMON_CONSOLE_CONSOLE_IO_H_
