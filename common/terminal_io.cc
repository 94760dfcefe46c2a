#include "common/terminal_io.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tk {

namespace {

constexpr std::size_t kAnswerLimit = 255;

// Answers are read with the terminal's own line editing: the terminal echoes what is typed, so
// the program does not show the answer again.
class CookedTerminalIo : public ConsoleIo {
 public:
  ~CookedTerminalIo() override { flush(); }

  void write(std::string_view bytes) override { pending_.append(bytes); }

  void flush() override {
    std::size_t done = 0;
    while (done < pending_.size()) {
      ssize_t written = ::write(STDOUT_FILENO, pending_.data() + done, pending_.size() - done);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) break;  // the screen is gone; what is left cannot be shown
      done += static_cast<std::size_t>(written);
    }
    pending_.clear();
  }

  AnswerStatus read_answer(int /*column*/, std::string& answer) override {
    flush();
    answer.clear();
    bool any = false;
    for (;;) {
      char byte;
      ssize_t got = ::read(STDIN_FILENO, &byte, 1);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return any ? AnswerStatus::kAnswer : AnswerStatus::kEndOfInput;
      any = true;
      if (byte == '\n') break;
      if (answer.size() < kAnswerLimit) answer += byte;
    }
    if (!answer.empty() && answer.back() == '\r') answer.pop_back();
    return AnswerStatus::kAnswer;
  }

  bool echo_answers() const override { return false; }

  void wait_key() override {
    flush();
    tcflush(STDIN_FILENO, TCIFLUSH);
    char byte;
    while (::read(STDIN_FILENO, &byte, 1) < 0 && errno == EINTR) {
    }
  }

  bool screen_is_terminal() const override {
    const char* term = std::getenv("TERM");
    return isatty(STDOUT_FILENO) && term != nullptr && *term != '\0' &&
           std::strcmp(term, "dumb") != 0;
  }

 private:
  std::string pending_;
};

}  // namespace

std::unique_ptr<ConsoleIo> make_terminal_console_io() {
  return std::make_unique<CookedTerminalIo>();
}

}  // namespace tk
