#ifndef TK_COMMON_CONSOLE_CONSOLE_H_
#define TK_COMMON_CONSOLE_CONSOLE_H_

// The console that every program writes and asks through: items on the screen or in a text
// file's channel, with their zones and line ends, the questions, and the stops after a break or
// an error report.

#include <string>
#include <string_view>

#include "common/console/console_io.h"
#include "common/console/text_file.h"

namespace tk {

class Error;

/// What follows an item written by write_item.
enum class Ending {
  kJoined,   // nothing: the next item continues right after it
  kZoned,    // blanks up to the next 14-column print zone
  kLineEnd,  // the line end (a line feed on the screen, CR LF in a file)
};

/// The target of a write: the screen, or a text file's channel 1..3.
inline constexpr int kScreen = 0;

/// The width of a print zone: a zoned item pads to the next multiple of it.
inline constexpr int kZoneWidth = 14;

/// The blanks that a zoned ending writes at `column`: up to the start of the next print zone.
/// On the screen an item that leaves too little room moves to a new line instead.
std::string zone_padding(int column);

/// How many blanks zone_padding gives at `column`.
int zone_padding_length(int column);

/// Appends a position number 201..362 through the format "### ": three digits and a blank.
void append_position_field(std::string& text, int position);

/// The text that ends a program after a break or a stop report.
inline constexpr std::string_view kHitAnyKeyToReturn = "Hit any key to return to system";

/// The console operations over one screen and the program's text files.
class Console {
 public:
  /// A console on `io`; the screen column starts at 0.
  explicit Console(ConsoleIo& io);

  /// The program's text files (channels 1..3), also reachable through write_item's target.
  TextFiles files;

  /// Clears the screen and homes the cursor (a form feed alone when not a terminal).
  void clear_screen();
  /// Writes a text item to the screen (fit rule, wrap at column 80) or to a channel.
  void write_item(int target, std::string_view text, Ending ending);
  /// Writes an integer item as number_text gives it.
  void write_item(int target, int value, Ending ending);
  /// Writes a real item as number_text gives it.
  void write_item(int target, double value, Ending ending);
  /// A text item that ends the line on the screen.
  void write_line(std::string_view text) { write_item(kScreen, text, Ending::kLineEnd); }
  /// An empty line on the screen.
  void empty_line() { write_item(kScreen, std::string_view{}, Ending::kLineEnd); }
  /// Writes bytes at the cursor without the fit rule, wrapping at column 80.
  void write_raw(std::string_view text);

  /// Asks with `prompt` (and "? " when `question_mark`) and takes the line apart as one text item.
  /// It asks again after "Redo from start"; a break or the end of input stops the program.
  std::string ask_text(std::string_view prompt, bool question_mark);
  /// As ask_text, but the answer is one number; "Overflow" and "Redo from start" ask again.
  double ask_number(std::string_view prompt, bool question_mark);

  /// The screen's current column, 0..80.
  int screen_column() const { return screen_column_; }
  /// Sets the screen column after something outside the console wrote to the screen.
  void set_screen_column(int column) { screen_column_ = column; }
  /// Writes out pending screen output (before a child program writes to the screen).
  void flush() { io_.flush(); }

  /// The error trap's report line: "Unrecoverable error--", then the number as an integer item.
  /// The text is joined, and the number's item ends the line. The error's words follow on
  /// standard error, so that a transcript of the screen stays as it is and a person at a
  /// terminal reads them under the report.
  void report_unrecoverable(const Error& error);
  /// The program's normal end: closes every file and writes out the screen.
  /// A failure to write the files out is raised as their error.
  void end_program();

  /// Stops after a break or end of input: "*Break*", the return line, the key wait; throws Stop.
  [[noreturn]] void stop_on_break();
  /// Stops after a trap's report line: the return line and the key wait; throws Stop.
  [[noreturn]] void stop_after_report();
  /// Stops on an error raised while the trap handles another; throws Stop.
  /// The error's message on a new line, its words on standard error, then the return line and
  /// the key wait.
  [[noreturn]] void stop_with_message(const Error& error);

 private:
  std::string read_one_answer();
  // What the screen is sent for a text, and the column after it: at a terminal, stand-ins
  // for the bytes it must not act on, and the columns counted in cells.
  std::string shown_on_screen(std::string_view bytes);
  void write_screen(std::string_view bytes);
  // The console's own line end, never taken for a text's byte.
  void screen_line_end();
  void write_target(int target, std::string_view bytes);
  int column_of(int target) const;

  ConsoleIo& io_;
  int screen_column_ = 0;
};

/// Upper-cases the answer (letters a to z only) and compares it whole with `letter`.
bool answer_is(std::string_view answer, std::string_view letter);

/// Upper-cases the letters a to z and leaves every other byte as it is.
std::string upper_case(std::string_view text);

}  // namespace tk

#endif  // TK_COMMON_CONSOLE_CONSOLE_H_
