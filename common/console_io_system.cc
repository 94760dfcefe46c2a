// The plain console (answers one per line of standard input, output buffered), the choice
// between it and the terminal's, and the settling of the process at its start.

#include "common/console_io_system.h"

#include <algorithm>
#include <string>

#include "common/error.h"
#include "common/platform/signals.h"
#include "common/platform/terminal.h"
#include "common/terminal_io.h"

namespace tk {

namespace {

constexpr std::size_t kAnswerLimit = 255;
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

void tell_on_standard_error(std::string_view line) noexcept {
  try {
    platform::show(platform::standard_stream(platform::StandardStream::kError),
                   std::string(line) + "\n");
  } catch (const Error&) {
    // Words that cannot be written are lost; the report on the screen still stands.
  }
}

ScreenKind screen_kind_of(const platform::File& output) {
  if (!platform::is_terminal(output)) return ScreenKind::kNotTerminal;
  return platform::locale_is_utf8() ? ScreenKind::kUtf8Terminal : ScreenKind::kTerminal;
}

std::unique_ptr<ConsoleIo> make_system_console_io() {
  platform::File input = platform::standard_stream(platform::StandardStream::kInput);
  if (platform::is_terminal(input)) return make_terminal_console_io();
  return make_plain_console_io(std::move(input),
                               platform::standard_stream(platform::StandardStream::kOutput));
}

void prepare_process() noexcept {
  // A closed standard stream would be taken by the first file the program opens, and the
  // screen output would then land in that file.
  platform::open_missing_standard_streams();
  // A file size limit then shows up as a failed write (EFBIG, "Disk full"), and a closed pipe
  // as lost screen output, instead of a signal that kills the program.
  platform::ignore_file_size_and_pipe_signals();
  platform::wait_for_children_as_usual();
  platform::use_utf8_console();
}

}  // namespace tk
