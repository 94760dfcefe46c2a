#ifndef TK_TESTS_FAKE_CONSOLE_IO_H_
#define TK_TESTS_FAKE_CONSOLE_IO_H_

// A screen and keyboard in memory for the tests of the console and the programs' steps: answers
// from a list, the output collected, and a terminal played where a test needs one.

#include <string>
#include <string_view>
#include <vector>

#include "common/console/console_io.h"

namespace tk::testing {

/// A screen and keyboard in memory: answers are taken from a list, output is collected, and
/// the console echoes the answers itself, as in plain mode.
class FakeConsoleIo : public ConsoleIo {
 public:
  /// A fake whose answers are the lines of `input` (as plain mode would read them).
  explicit FakeConsoleIo(std::string_view input = {});
  void write(std::string_view bytes) override { output_ += bytes; }
  void flush() override {}
  void tell(std::string_view line) override { told_ += std::string(line) + "\n"; }
  AnswerStatus read_answer(int column, std::string& answer) override;
  bool echo_answers() const override { return echo_answers_; }
  void wait_key() override { ++key_waits_; }
  bool screen_is_terminal() const override { return screen_is_terminal_; }
  ScreenKind screen_kind() const override { return screen_kind_; }

  /// Everything written to the screen so far.
  const std::string& output() const { return output_; }
  /// Every line told on standard error so far, each with its line end.
  const std::string& told() const { return told_; }
  /// How many times a key was waited for.
  int key_waits() const { return key_waits_; }
  /// Ends the input after the answers given so far: the next read gives a break, with `typed`
  /// as what the line editor had shown of the answer when the break came.
  void break_next(std::string_view typed = {}) {
    break_next_ = true;
    typed_before_break_ = typed;
  }
  /// Plays a terminal that shows the answers itself (the console then does not echo them).
  void set_echo_answers(bool echo) { echo_answers_ = echo; }
  /// Plays a screen that takes escape sequences.
  void set_screen_is_terminal(bool terminal) { screen_is_terminal_ = terminal; }
  /// Plays a screen that shows texts as `kind` does.
  void set_screen_kind(ScreenKind kind) { screen_kind_ = kind; }
  /// The screen column given with each answer read so far.
  const std::vector<int>& answer_columns() const { return answer_columns_; }

 private:
  std::string input_;
  std::size_t position_ = 0;
  std::string output_;
  std::string told_;
  int key_waits_ = 0;
  bool break_next_ = false;
  std::string typed_before_break_;
  bool echo_answers_ = true;
  bool screen_is_terminal_ = false;
  ScreenKind screen_kind_ = ScreenKind::kNotTerminal;
  std::vector<int> answer_columns_;
};

}  // namespace tk::testing

#endif  // TK_TESTS_FAKE_CONSOLE_IO_H_
