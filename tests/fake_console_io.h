#ifndef TK_TESTS_FAKE_CONSOLE_IO_H_
#define TK_TESTS_FAKE_CONSOLE_IO_H_

#include <deque>
#include <string>
#include <string_view>

#include "common/console_io.h"

namespace tk::testing {

/// A screen and keyboard in memory: answers are taken from a list, output is collected, and
/// the console echoes the answers itself, as in plain mode.
class FakeConsoleIo : public ConsoleIo {
 public:
  /// A fake whose answers are the lines of `input` (as plain mode would read them).
  explicit FakeConsoleIo(std::string_view input = {});
  void write(std::string_view bytes) override { output_ += bytes; }
  void flush() override {}
  AnswerStatus read_answer(int column, std::string& answer) override;
  bool echo_answers() const override { return true; }
  void wait_key() override { ++key_waits_; }
  bool screen_is_terminal() const override { return false; }

  /// Everything written to the screen so far.
  const std::string& output() const { return output_; }
  /// How many times a key was waited for.
  int key_waits() const { return key_waits_; }
  /// Ends the input after the answers given so far: the next read gives a break.
  void break_next() { break_next_ = true; }

 private:
  std::string input_;
  std::size_t position_ = 0;
  std::string output_;
  int key_waits_ = 0;
  bool break_next_ = false;
};

}  // namespace tk::testing

#endif  // TK_TESTS_FAKE_CONSOLE_IO_H_
