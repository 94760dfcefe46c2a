// The console operations: items on the screen with the fit rule, print zones and the wrap at
// column 80 counted in cells, items in the text files, the questions that ask until an answer
// parses, and the ways a program stops.

#include "common/console/console.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "common/console/answer.h"
#include "common/console/number_text.h"
#include "common/console/shown_text.h"
#include "common/error.h"

namespace tk {

namespace {

bool is_printable(unsigned char byte) {
  return byte >= 32;
}

}  // namespace

Console::Console(ConsoleIo& io) : io_(io) {}

std::string Console::shown_on_screen(std::string_view bytes) {
  // The cursor may rest at column 80 after a full line; only the next character moves it down,
  // so a line end due there does not leave an extra empty line.
  std::string out;
  out.reserve(bytes.size() + 2);
  auto advance = [&](int cells) {
    if (cells > 0 && screen_column_ + cells > kScreenWidth) {
      out += '\n';
      screen_column_ = 0;
    }
    screen_column_ += cells;
  };
  ScreenKind kind = io_.screen_kind();
  if (kind == ScreenKind::kNotTerminal) {
    // Scripts read the real bytes; a line end or carriage return among them starts the row.
    for (char ch : bytes) {
      unsigned char byte = static_cast<unsigned char>(ch);
      if (byte == '\n' || byte == '\r') {
        screen_column_ = 0;
      } else if (is_printable(byte)) {
        advance(1);
      }
      out += ch;
    }
    return out;
  }
  while (!bytes.empty()) {
    ShownCharacter shown = shown_character(bytes, kind);
    bytes.remove_prefix(shown.length);
    if (shown.stand_in) {
      // A stand-in is a run of characters, which a row's end may split like any other.
      for (char ch : shown.shown()) {
        advance(1);
        out += ch;
      }
    } else {
      advance(shown.cells);
      out += shown.shown();
    }
  }
  return out;
}

void Console::write_screen(std::string_view bytes) {
  // Printable bytes that fit on the row are shown as they are, which is most of what a run
  // writes when no terminal takes it.
  if (io_.screen_kind() == ScreenKind::kNotTerminal && screen_column_ <= kScreenWidth &&
      bytes.size() <= static_cast<std::size_t>(kScreenWidth - screen_column_) &&
      std::all_of(bytes.begin(), bytes.end(),
                  [](char ch) { return is_printable(static_cast<unsigned char>(ch)); })) {
    io_.write(bytes);
    screen_column_ += static_cast<int>(bytes.size());
    return;
  }
  io_.write(shown_on_screen(bytes));
}

void Console::screen_line_end() {
  io_.write("\n");
  screen_column_ = 0;
}

void Console::write_target(int target, std::string_view bytes) {
  if (target == kScreen) {
    write_screen(bytes);
  } else {
    files.write(target, bytes);
  }
}

int Console::column_of(int target) const {
  return target == kScreen ? screen_column_ : files.column(target);
}

void Console::clear_screen() {
  if (io_.screen_is_terminal()) {
    io_.write("\x1b[H\x1b[2J");
  } else {
    io_.write("\f");
  }
  screen_column_ = 0;
}

void Console::write_item(int target, std::string_view text, Ending ending) {
  if (target == kScreen && screen_column_ > 0) {
    // The text's length is what the screen shows of it: its bytes, or at a terminal its cells.
    ScreenKind kind = io_.screen_kind();
    std::size_t length = kind == ScreenKind::kNotTerminal ? text.size() : shown_cells(text, kind);
    if (length > static_cast<std::size_t>(kScreenWidth - screen_column_)) screen_line_end();
  }
  write_target(target, text);
  switch (ending) {
    case Ending::kJoined:
      break;
    case Ending::kLineEnd:
      if (target == kScreen) {
        screen_line_end();
      } else {
        files.write(target, "\r\n");
      }
      break;
    case Ending::kZoned: {
      int column = column_of(target);
      std::string blanks = zone_padding(column);
      if (target == kScreen &&
          kScreenWidth - column < static_cast<int>(blanks.size()) + kZoneWidth) {
        screen_line_end();
      } else {
        write_target(target, blanks);
      }
      break;
    }
  }
}

void Console::write_item(int target, int value, Ending ending) {
  write_item(target, number_text(value), ending);
}

void Console::write_item(int target, double value, Ending ending) {
  write_item(target, number_text(value), ending);
}

void Console::write_raw(std::string_view text) {
  write_screen(text);
}

std::string Console::read_one_answer() {
  std::string answer;
  AnswerStatus status = io_.read_answer(screen_column_, answer);
  if (status != AnswerStatus::kAnswer) {
    // After a break the answer holds what the line editor left on the screen; the cursor
    // stands after it, which is where "*Break*" goes.
    shown_on_screen(answer);
    stop_on_break();
  }
  if (io_.echo_answers()) {
    write_screen(answer);
    screen_line_end();
  } else {
    // The terminal has shown the answer and Enter took the cursor to the next line.
    screen_column_ = 0;
  }
  return answer;
}

std::string Console::ask_text(std::string_view prompt, bool question_mark) {
  for (;;) {
    write_raw(prompt);
    if (question_mark) write_raw("? ");
    std::optional<std::string> item = parse_text_answer(read_one_answer());
    if (item) return *item;
    empty_line();
    write_line("Redo from start");
  }
}

double Console::ask_number(std::string_view prompt, bool question_mark) {
  for (;;) {
    write_raw(prompt);
    if (question_mark) write_raw("? ");
    NumberAnswer number = parse_number_answer(read_one_answer());
    if (number.status == NumberStatus::kOk) return number.value;
    empty_line();
    if (number.status == NumberStatus::kOverflow) write_line("Overflow");
    write_line("Redo from start");
  }
}

void Console::report_unrecoverable(const Error& error) {
  write_item(kScreen, "Unrecoverable error--", Ending::kJoined);
  write_item(kScreen, error.code(), Ending::kLineEnd);
  io_.tell(error_words(error));
}

void Console::end_program() {
  files.close_all();
  io_.flush();
}

namespace {

[[noreturn]] void return_to_system(Console& console, ConsoleIo& io) {
  if (console.screen_column() > 0) console.empty_line();  // the line end of the row begun
  console.write_line(kHitAnyKeyToReturn);
  // The files are closed before the key wait, so that nothing is lost if the user never
  // presses a key.
  console.files.close_all_quietly();
  io.flush();
  io.wait_key();
  throw Stop{1};
}

}  // namespace

void Console::stop_on_break() {
  write_raw("*Break*");
  screen_line_end();
  return_to_system(*this, io_);
}

void Console::stop_after_report() {
  return_to_system(*this, io_);
}

void Console::stop_with_message(const Error& error) {
  // The message stands on a line of its own, even when the trap was halfway through a line.
  if (screen_column_ > 0) screen_line_end();
  write_line(error_message(error.code()));
  io_.tell(error_words(error));
  return_to_system(*this, io_);
}

std::string zone_padding(int column) {
  return std::string(static_cast<std::size_t>(zone_padding_length(column)), ' ');
}

int zone_padding_length(int column) {
  return kZoneWidth - column % kZoneWidth;
}

void append_position_field(std::string& text, int position) {
  // The number right-aligned in three columns, then a blank, as printf's "%3d " gives it.
  char digits[16];
  std::size_t length = static_cast<std::size_t>(
      std::to_chars(digits, digits + sizeof digits, position).ptr - digits);
  if (length < 3) text.append(3 - length, ' ');
  text.append(digits, length);
  text += ' ';
}

std::string upper_case(std::string_view text) {
  std::string upper(text);
  for (char& ch : upper) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return upper;
}

bool answer_is(std::string_view answer, std::string_view letter) {
  return upper_case(answer) == letter;
}

}  // namespace tk
