// The plain console: answers one per line of standard input, output buffered.

#include "common/console/plain_console.h"

#include <algorithm>
#include <memory>
#include <string>

#include "common/error.h"
#include "common/platform/terminal.h"

namespace tk {

namespace {

// Screen output is held until a question, a flush or this much has gathered, so that a long
// listing does not grow without bound when nothing is asked.
constexpr std::size_t kFlushThreshold = 1 << 16;

// Answers come from a pipe or a file, so nobody sees them being typed: the console shows each
// answer itself, and a key wait has no key to wait for.
class PlainConsoleIo : public ConsoleIo {
 public:
  PlainConsoleIo(platform::File input, platform::File output)
      : input_(std::move(input)),
        output_(std::move(output)),
        screen_kind_(screen_kind_of(output_)),
        escape_sequences_(screen_kind_ != ScreenKind::kNotTerminal &&
                          platform::takes_escape_sequences(output_)) {}
  ~PlainConsoleIo() override { flush(); }

  void write(std::string_view bytes) override {
    pending_.append(bytes);
    if (pending_.size() >= kFlushThreshold) flush();
  }

  void flush() noexcept override {
    try {
      platform::show(output_, pending_);
    } catch (const Error&) {
      // A screen that cannot be written to (a closed pipe, a full disk behind a redirection)
      // loses the output; the dialogue goes on.
    }
    pending_.clear();
  }

  void tell(std::string_view line) override {
    flush();
    tell_on_standard_error(line);
  }

  AnswerStatus read_answer(int /*column*/, std::string& answer) override {
    flush();
    answer.clear();
    // Bytes are read one at a time and never beyond the answer's line feed, so that the rest of
    // the input is left for whatever reads it next (the next program of a script).
    std::size_t length = 0;
    char last = 0;
    for (;;) {
      char byte;
      if (!read_byte(byte)) {
        // A last line without a line feed is still an answer; a read error ends input as its
        // end does.
        if (length == 0) return AnswerStatus::kEndOfInput;
        return finished(answer, length, last);
      }
      if (byte == '\n') break;
      // One byte beyond the limit is kept, so that a carriage return right after 255 bytes can
      // still be told from answer text.
      if (answer.size() <= kAnswerLimit) answer += byte;
      ++length;
      last = byte;
    }
    return finished(answer, length, last);
  }

  bool echo_answers() const override { return true; }

  ScreenKind screen_kind() const override { return screen_kind_; }

  void wait_key() override { flush(); }

  bool screen_is_terminal() const override { return escape_sequences_; }

 private:
  // A carriage return before the line's end (its line feed, or the end of the input) is not
  // part of the answer; `length` counts every byte of the line, `last` is its last byte.
  static AnswerStatus finished(std::string& answer, std::size_t length, char last) {
    if (last == '\r') --length;
    answer.resize(std::min(length, kAnswerLimit));
    return AnswerStatus::kAnswer;
  }

  // One byte of input; false at its end or on a failure.
  bool read_byte(char& byte) {
    try {
      return platform::read_some(input_, &byte, 1) == 1;
    } catch (const Error&) {
      return false;
    }
  }

  platform::File input_;
  platform::File output_;
  ScreenKind screen_kind_;
  // Whether the screen takes escape sequences, which neither it nor TERM changes during a run.
  bool escape_sequences_;
  std::string pending_;
};

}  // namespace

std::unique_ptr<ConsoleIo> make_plain_console_io(platform::File input, platform::File output) {
  return std::make_unique<PlainConsoleIo>(std::move(input), std::move(output));
}

}  // namespace tk
