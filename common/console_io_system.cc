#include "common/console_io_system.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/terminal_io.h"

namespace tk {

namespace {

// Standard input and output may have been left non-blocking by whoever shares them; the
// console then waits for them as a blocking descriptor would.
bool wait_until_ready(int fd, short events) {
  if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
  pollfd ready{fd, events, 0};
  while (::poll(&ready, 1, -1) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

constexpr std::size_t kAnswerLimit = 255;
// Screen output is held until a question, a flush or this much has gathered, so that a long
// listing does not grow without bound when nothing is asked.
constexpr std::size_t kFlushThreshold = 1 << 16;

// Answers come from a pipe or a file, so nobody sees them being typed: the console shows each
// answer itself, and a key wait has no key to wait for.
class PlainConsoleIo : public ConsoleIo {
 public:
  PlainConsoleIo(int input_fd, int output_fd) : input_fd_(input_fd), output_fd_(output_fd) {}
  ~PlainConsoleIo() override { flush(); }

  void write(std::string_view bytes) override {
    pending_.append(bytes);
    if (pending_.size() >= kFlushThreshold) flush();
  }

  void flush() noexcept override {
    std::size_t done = 0;
    while (done < pending_.size()) {
      ssize_t written = ::write(output_fd_, pending_.data() + done, pending_.size() - done);
      if (written < 0 && (errno == EINTR || wait_until_ready(output_fd_, POLLOUT))) continue;
      // A screen that cannot be written to (a closed pipe, a full disk behind a redirection)
      // loses the output; the dialogue goes on.
      if (written <= 0) break;
      done += static_cast<std::size_t>(written);
    }
    pending_.clear();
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
      ssize_t got = ::read(input_fd_, &byte, 1);
      if (got < 0 && (errno == EINTR || wait_until_ready(input_fd_, POLLIN))) continue;
      if (got <= 0) {
        // A last line without a line feed is still an answer; a read error ends input as its
        // end does.
        if (length == 0) return AnswerStatus::kEndOfInput;
        answer.resize(std::min(length, kAnswerLimit));
        return AnswerStatus::kAnswer;
      }
      if (byte == '\n') break;
      // One byte beyond the limit is kept, so that a carriage return right after 255 bytes can
      // still be told from answer text.
      if (answer.size() <= kAnswerLimit) answer += byte;
      ++length;
      last = byte;
    }
    if (length > 0 && last == '\r') --length;
    answer.resize(std::min(length, kAnswerLimit));
    return AnswerStatus::kAnswer;
  }

  bool echo_answers() const override { return true; }

  void wait_key() override { flush(); }

  bool screen_is_terminal() const override {
    const char* term = std::getenv("TERM");
    return isatty(output_fd_) && term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
  }

 private:
  int input_fd_;
  int output_fd_;
  std::string pending_;
};

}  // namespace

std::unique_ptr<ConsoleIo> make_plain_console_io(int input_fd, int output_fd) {
  return std::make_unique<PlainConsoleIo>(input_fd, output_fd);
}

std::unique_ptr<ConsoleIo> make_system_console_io() {
  if (isatty(STDIN_FILENO)) return make_terminal_console_io();
  return make_plain_console_io(STDIN_FILENO, STDOUT_FILENO);
}

void prepare_process() noexcept {
  // A closed standard descriptor would be taken by the first file the program opens, and the
  // screen output would then land in that file.
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int opened = open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != fd) {
      dup2(opened, fd);
      close(opened);
    }
  }
  // A file size limit then shows up as a failed write (EFBIG, "Disk full"), and a closed pipe
  // as lost screen output, instead of a signal that kills the program.
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);
  // A parent that ignores SIGCHLD passes that on: the deleter could then never wait for its
  // command interpreter, and every copy would look failed.
  signal(SIGCHLD, SIG_DFL);
}

}  // namespace tk
