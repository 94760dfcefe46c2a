#include "common/terminal_io.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/console_io_system.h"
#include "common/line_editor.h"

namespace tk {

namespace {

// The bytes this file writes to the terminal itself; the editor's drawing sequences are in the
// line editor.
constexpr std::string_view kBeep = "\a";
constexpr std::string_view kRowStart = "\r";

constexpr int kInput = STDIN_FILENO;
constexpr int kOutput = STDOUT_FILENO;
// How long the rest of an escape sequence may take to arrive before the Escape is taken alone.
constexpr int kEscapeWaitMilliseconds = 50;
// Screen output is held until a question, a flush or this much has gathered.
constexpr std::size_t kFlushThreshold = 1 << 16;

// What the signal handlers share with the reading loop. The handlers of SIGINT, SIGCONT and
// SIGWINCH only record that the signal came; the loop looks at the records whenever a wait is
// interrupted.
volatile std::sig_atomic_t interrupt_recorded = 0;
volatile std::sig_atomic_t continue_recorded = 0;
volatile std::sig_atomic_t resize_recorded = 0;
// The terminal's settings as they were found, and whether raw mode may be in force: set before
// raw mode is entered, so that a handler running at any moment after gives the settings back.
termios found_settings;
volatile std::sig_atomic_t raw_mode_in_force = 0;

// Safe in a signal handler: tcsetattr and sigprocmask are async-signal-safe. SIGTTOU is held
// off meanwhile, so that the settings are given back also by a job that was put in the
// background.
void give_terminal_back() noexcept {
  if (raw_mode_in_force == 0) return;
  sigset_t hold, previous;
  sigemptyset(&hold);
  sigaddset(&hold, SIGTTOU);
  sigprocmask(SIG_BLOCK, &hold, &previous);
  while (tcsetattr(kInput, TCSANOW, &found_settings) != 0 && errno == EINTR) {
  }
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  raw_mode_in_force = 0;
}

// Raw mode: keys arrive one by one, unechoed, with Ctrl-C, Ctrl-Z and the flow control keys as
// bytes. Output processing is left as found, so a line end written by the console still starts
// the next row. This and give_terminal_back are the only places that change the terminal.
bool enter_raw_mode() noexcept {
  if (raw_mode_in_force == 0) {
    termios current;
    if (tcgetattr(kInput, &current) != 0) return false;
    found_settings = current;
  }
  termios raw = found_settings;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | ISIG | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP | BRKINT);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  raw_mode_in_force = 1;
  int result;
  while ((result = tcsetattr(kInput, TCSANOW, &raw)) != 0 && errno == EINTR) {
  }
  if (result != 0) {
    give_terminal_back();
    return false;
  }
  return true;
}

void record_signal(int signal_number) {
  if (signal_number == SIGINT) interrupt_recorded = 1;
  if (signal_number == SIGCONT) continue_recorded = 1;
  if (signal_number == SIGWINCH) resize_recorded = 1;
}

// Crash signals and the signals that end the program: the terminal is given back, then the
// signal does what it would have done, once this handler returns.
void end_on_signal(int signal_number) {
  give_terminal_back();
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(signal_number, &fallback, nullptr);
  raise(signal_number);
}

// A stop from the keyboard or from outside: the terminal is given back while the job is
// stopped. SIGSTOP is used because it stops the job also where SIGTSTP would be discarded.
void stop_on_signal(int) {
  int saved_errno = errno;
  give_terminal_back();
  raise(SIGSTOP);
  continue_recorded = 1;
  errno = saved_errno;
}

void install(int signal_number, void (*handler)(int), bool keep_ignored) {
  struct sigaction action {};
  if (keep_ignored && sigaction(signal_number, nullptr, &action) == 0 &&
      action.sa_handler == SIG_IGN) {
    return;  // the parent wants this signal ignored (a job started without job control)
  }
  action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // Calls elsewhere in the programs go on after a handler; the reading loop waits in poll,
  // which an arriving signal always interrupts.
  action.sa_flags = SA_RESTART;
  sigaction(signal_number, &action, nullptr);
}

void install_signal_handlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  install(SIGINT, record_signal, true);
  install(SIGCONT, record_signal, false);
  install(SIGWINCH, record_signal, false);
  install(SIGTSTP, stop_on_signal, true);
  for (int signal_number : {SIGTERM, SIGHUP, SIGQUIT}) install(signal_number, end_on_signal, true);
  for (int signal_number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) {
    install(signal_number, end_on_signal, false);
  }
}

// TERM names a terminal that takes escape sequences: not unset, empty or "dumb".
bool terminal_is_usable() {
  const char* term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
}

// The window's width in columns; 0 when the terminal does not tell.
int window_columns() {
  winsize size{};
  if (ioctl(kOutput, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

void write_all(std::string_view bytes) noexcept {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = ::write(kOutput, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // the screen is gone; what is left cannot be shown
    done += static_cast<std::size_t>(written);
  }
}

// Waits until input can be read, a signal comes, or `timeout` milliseconds pass (-1: no limit).
enum class Wait { kReadable, kSignal, kTimeout, kGone };

Wait wait_for_input(int timeout) {
  // The signals whose records the reading loops look at are held off from the last look at the
  // records until the wait has begun: one that came in between would otherwise go unseen until
  // the next key.
  sigset_t watched, previous;
  sigemptyset(&watched);
  for (int signal_number : {SIGINT, SIGCONT, SIGTSTP, SIGWINCH}) sigaddset(&watched, signal_number);
  sigprocmask(SIG_BLOCK, &watched, &previous);
  if (interrupt_recorded != 0 || continue_recorded != 0 || resize_recorded != 0) {
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return Wait::kSignal;
  }
  pollfd input{kInput, POLLIN, 0};
  timespec limit{timeout / 1000, (timeout % 1000) * 1000000L};
  int ready = ppoll(&input, 1, timeout < 0 ? nullptr : &limit, &previous);
  int saved_errno = errno;
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  if (ready < 0) return saved_errno == EINTR ? Wait::kSignal : Wait::kGone;
  if (ready == 0) return Wait::kTimeout;
  return Wait::kReadable;
}

// How the terminal is used, found once at the start.
struct TerminalSetup {
  // Answers are read by the suite's line editor in raw mode; otherwise (or when raw mode cannot
  // be entered) by the terminal's own line editing, which also echoes.
  bool editing = false;
  bool cursor_moves = false;  // TERM names a terminal that takes escape sequences
  ScreenKind screen_kind = ScreenKind::kNotTerminal;
};

// The screen and keyboard of a terminal.
class TerminalIo : public ConsoleIo {
 public:
  explicit TerminalIo(const TerminalSetup& setup) : setup_(setup) { install_signal_handlers(); }

  ~TerminalIo() override {
    flush();
    give_terminal_back();
  }

  void write(std::string_view bytes) override {
    pending_.append(bytes);
    follow_row(bytes);
    if (pending_.size() >= kFlushThreshold) flush();
  }

  void flush() noexcept override {
    write_all(pending_);
    pending_.clear();
  }

  AnswerStatus read_answer(int column, std::string& answer) override {
    answer.clear();
    continue_recorded = 0;
    // Raw mode comes before the prompt is shown, so that nothing typed after it is echoed by
    // the terminal as well.
    bool raw = setup_.editing && enter_raw_mode();
    flush();
    if (!raw) return read_cooked(answer);
    AnswerStatus status = edit_answer(column, answer);
    give_terminal_back();
    row_.clear();
    return status;
  }

  bool echo_answers() const override { return false; }

  void wait_key() override {
    flush();
    tcflush(kInput, TCIFLUSH);
    typed_.clear();
    bool raw = enter_raw_mode();
    for (;;) {
      resize_recorded = 0;  // nothing is drawn while a key is awaited
      if (interrupt_recorded != 0) {
        interrupt_recorded = 0;  // Ctrl-C from outside counts as the key
        break;
      }
      if (continue_recorded != 0) {
        continue_recorded = 0;
        raw = enter_raw_mode();
      }
      Wait wait = wait_for_input(-1);
      if (wait == Wait::kSignal) continue;
      if (wait != Wait::kReadable || read_some() <= 0) break;
      // The rest of a function key's sequence is taken too, so none of it is left for the shell.
      while (decode_key(typed_, true).length == 0 &&
             wait_for_input(kEscapeWaitMilliseconds) == Wait::kReadable && read_some() > 0) {
      }
      break;
    }
    typed_.clear();
    if (raw) give_terminal_back();
  }

  bool screen_is_terminal() const override { return isatty(kOutput) && terminal_is_usable(); }

  ScreenKind screen_kind() const override { return setup_.screen_kind; }

 private:
  // Keeps the text of the screen's current row (what follows the last line end or cursor home),
  // so that the prompt can be shown again when the program resumes after a stop.
  void follow_row(std::string_view bytes) {
    for (char ch : bytes) {
      unsigned char byte = static_cast<unsigned char>(ch);
      if (escape_state_ == 1) {
        escape_state_ = byte == '[' ? 2 : 0;
      } else if (escape_state_ == 2) {
        if (byte >= 0x40 && byte <= 0x7e) {
          escape_state_ = 0;
          if (byte == 'H' || byte == 'J') row_.clear();
        }
      } else if (byte == 27) {
        escape_state_ = 1;
      } else if (byte == '\n' || byte == '\r' || byte == '\f') {
        row_.clear();
      } else if (byte >= 32) {
        // The console ends every row itself, so a row never runs past the screen's width.
        row_ += ch;
      }
    }
  }

  // Reads more typed bytes; returns what read gave (0 at the end, -1 on a failure).
  ssize_t read_some() {
    char chunk[256];
    ssize_t got;
    while ((got = ::read(kInput, chunk, sizeof chunk)) < 0 && errno == EINTR) {
    }
    if (got > 0) typed_.append(chunk, static_cast<std::size_t>(got));
    return got;
  }

  AnswerStatus edit_answer(int column, std::string& answer) {
    LineEditor editor;
    editor.style.utf8 = setup_.screen_kind == ScreenKind::kUtf8Terminal;
    editor.style.cursor_moves = setup_.cursor_moves;
    editor.style.width = edit_width(window_columns());
    ScreenLine screen = start_screen_line(column, editor.style, row_);
    resize_recorded = 0;
    bool escape_waited = false;
    // What the keys typed so far have drawn, written out before the next wait, so that a paste
    // is drawn in one go.
    std::string out;
    auto finish = [&](AnswerStatus status, std::string_view last) {
      out += last;
      write_all(out);
      answer = editor.text;
      return status;
    };
    for (;;) {
      if (interrupt_recorded != 0) {
        interrupt_recorded = 0;
        return finish(AnswerStatus::kBreak, cursor_to_end(editor, screen));
      }
      if (continue_recorded != 0) {
        continue_recorded = 0;
        enter_raw_mode();
        // Back from a stop: the shell has usually left the cursor on a new row, else it is still
        // on the answer's row; either way the prompt and the answer are shown again from the
        // row's start.
        out += kRowStart;
        out += row_;
        screen = start_screen_line(column, editor.style, row_);
        out += draw(editor, screen);
      }
      if (resize_recorded != 0) {
        resize_recorded = 0;
        out += redraw_for_width(editor, screen, window_columns(), row_);
      }
      if (!typed_.empty()) {
        DecodedKey decoded = decode_key(typed_, !escape_waited, editor.style.utf8);
        if (decoded.length > 0) {
          escape_waited = false;
          typed_.erase(0, decoded.length);
          EditResult result = apply_key(editor, decoded.key);
          if (result.beep) out += kBeep;
          switch (result.outcome) {
            case EditOutcome::kEditing:
              out += draw(editor, screen);
              continue;
            case EditOutcome::kDone:
              return finish(AnswerStatus::kAnswer, end_answer(editor, screen));
            case EditOutcome::kBreak:
              return finish(AnswerStatus::kBreak, cursor_to_end(editor, screen));
            case EditOutcome::kSuspend:
              // As when the terminal stops the job itself, the shell starts its report on a
              // new row.
              out += cursor_to_end(editor, screen);
              write_all(out);
              out.clear();
              give_terminal_back();
              raise(SIGTSTP);
              continue_recorded = 1;  // redrawn also when the stop was not carried out
              continue;
          }
        }
      }
      write_all(out);
      out.clear();
      Wait wait = wait_for_input(typed_.empty() ? -1 : kEscapeWaitMilliseconds);
      if (wait == Wait::kSignal) continue;
      if (wait == Wait::kTimeout) {
        escape_waited = true;
        continue;
      }
      if (wait == Wait::kGone || read_some() <= 0) {
        // The terminal has hung up: nothing more can be typed.
        return finish(AnswerStatus::kEndOfInput, {});
      }
    }
  }

  // The terminal's own line editing: it echoes what is typed and ends the line with Enter.
  AnswerStatus read_cooked(std::string& answer) {
    bool any = false;
    for (;;) {
      if (interrupt_recorded != 0) {
        interrupt_recorded = 0;
        typed_.clear();
        return AnswerStatus::kBreak;
      }
      // Back from a stop the terminal shows the line itself; nothing is to be drawn again, nor
      // after a resize.
      continue_recorded = 0;
      resize_recorded = 0;
      std::size_t line_end = typed_.find('\n');
      if (line_end != std::string::npos) {
        answer.append(typed_, 0, line_end);
        typed_.erase(0, line_end + 1);
        break;
      }
      answer += typed_;
      typed_.clear();
      Wait wait = wait_for_input(-1);
      if (wait == Wait::kSignal) continue;
      ssize_t got = wait == Wait::kReadable ? read_some() : -1;
      if (got <= 0) {
        if (!any && answer.empty()) return AnswerStatus::kEndOfInput;
        break;
      }
      any = true;
    }
    if (!answer.empty() && answer.back() == '\r') answer.pop_back();
    if (answer.size() > kAnswerLimit) answer.resize(kAnswerLimit);
    return AnswerStatus::kAnswer;
  }

  TerminalSetup setup_;
  std::string pending_;
  std::string
      typed_;  // bytes typed but not used yet: the rest of a paste waits for the next question
  std::string row_;
  int escape_state_ = 0;
};

}  // namespace

std::unique_ptr<ConsoleIo> make_terminal_console_io() {
  TerminalSetup setup;
  termios settings;
  // The editor needs the screen to be the terminal it reads from; TERM decides only whether it
  // may move the cursor.
  setup.editing = isatty(kOutput) && tcgetattr(kInput, &settings) == 0;
  setup.cursor_moves = terminal_is_usable();
  setup.screen_kind = screen_kind_of(kOutput);
  return std::make_unique<TerminalIo>(setup);
}

}  // namespace tk
