// The console on a terminal: answers edited by the suite's line editor in raw mode, or by the
// terminal's own line editing, with the signals from the keyboard looked at between keys.

#include "common/console/terminal_io.h"

#include <string>

#include "common/console/line_editor.h"
#include "common/error.h"
#include "common/platform/files.h"
#include "common/platform/terminal.h"

namespace tk {

namespace {

// The bytes this file writes to the terminal itself; the editor's drawing sequences are in the
// line editor.
constexpr std::string_view kBeep = "\a";
constexpr std::string_view kRowStart = "\r";

// How long the rest of an escape sequence may take to arrive before the Escape is taken alone.
constexpr int kEscapeWaitMilliseconds = 50;
// Screen output is held until a question, a flush or this much has gathered.
constexpr std::size_t kFlushThreshold = 1 << 16;

using platform::KeyWait;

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
  explicit TerminalIo(const TerminalSetup& setup) : setup_(setup) {
    platform::watch_terminal_signals();
  }

  ~TerminalIo() override {
    flush();
    platform::leave_raw_mode();
  }

  void write(std::string_view bytes) override {
    pending_.append(bytes);
    follow_row(bytes);
    if (pending_.size() >= kFlushThreshold) flush();
  }

  void flush() noexcept override {
    show(pending_);
    pending_.clear();
  }

  void tell(std::string_view line) override {
    flush();
    tell_on_standard_error(line);
  }

  AnswerStatus read_answer(int column, std::string& answer) override {
    answer.clear();
    platform::take_continue();
    // Raw mode comes before the prompt is shown, so that nothing typed after it is echoed by
    // the terminal as well.
    bool raw = setup_.editing && platform::enter_raw_mode();
    flush();
    if (!raw) return read_cooked(answer);
    AnswerStatus status = edit_answer(column, answer);
    platform::leave_raw_mode();
    row_.clear();
    return status;
  }

  bool echo_answers() const override { return false; }

  void wait_key() override {
    flush();
    platform::discard_typed_keys();
    typed_.clear();
    bool raw = platform::enter_raw_mode();
    for (;;) {
      platform::take_resize();                // nothing is drawn while a key is awaited
      if (platform::take_interrupt()) break;  // Ctrl-C from outside counts as the key
      if (platform::take_continue()) raw = platform::enter_raw_mode();
      KeyWait wait = platform::wait_for_keys(-1);
      if (wait == KeyWait::kSignal) continue;
      if (wait != KeyWait::kReadable || !read_some()) break;
      // The rest of a function key's sequence is taken too, so none of it is left for the shell.
      while (decode_key(typed_, true).length == 0 &&
             platform::wait_for_keys(kEscapeWaitMilliseconds) == KeyWait::kReadable &&
             read_some()) {
      }
      break;
    }
    typed_.clear();
    if (raw) platform::leave_raw_mode();
  }

  bool screen_is_terminal() const override { return platform::takes_escape_sequences(screen_); }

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

  // Reads more typed bytes; false at the end of input or on a failure.
  bool read_some() {
    char chunk[256];
    std::size_t got = 0;
    try {
      got = platform::read_typed(keyboard_, chunk, sizeof chunk);
    } catch (const Error&) {
      return false;
    }
    typed_.append(chunk, got);
    return got > 0;
  }

  // Writes to the screen; a screen that is gone loses what is left.
  void show(std::string_view bytes) noexcept {
    try {
      platform::show(screen_, bytes);
    } catch (const Error&) {
    }
  }

  AnswerStatus edit_answer(int column, std::string& answer) {
    LineEditor editor;
    editor.style.utf8 = setup_.screen_kind == ScreenKind::kUtf8Terminal;
    editor.style.cursor_moves = setup_.cursor_moves;
    editor.style.width = edit_width(platform::window_columns());
    ScreenLine screen = start_screen_line(column, editor.style, row_);
    platform::take_resize();
    bool escape_waited = false;
    // What the keys typed so far have drawn, written out before the next wait, so that a paste
    // is drawn in one go.
    std::string out;
    auto finish = [&](AnswerStatus status, std::string_view last) {
      out += last;
      show(out);
      answer = editor.text;
      return status;
    };
    for (;;) {
      if (platform::take_interrupt()) {
        return finish(AnswerStatus::kBreak, cursor_to_end(editor, screen));
      }
      if (platform::take_continue()) {
        platform::enter_raw_mode();
        // Back from a stop: the shell has usually left the cursor on a new row, else it is still
        // on the answer's row; either way the prompt and the answer are shown again from the
        // row's start.
        out += kRowStart;
        out += row_;
        screen = start_screen_line(column, editor.style, row_);
        out += draw(editor, screen);
      }
      if (platform::take_resize()) {
        out += redraw_for_width(editor, screen, platform::window_columns(), row_);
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
              show(out);
              out.clear();
              platform::leave_raw_mode();
              platform::suspend_job();
              platform::record_continue();  // redrawn also when the stop was not carried out
              continue;
          }
        }
      }
      show(out);
      out.clear();
      KeyWait wait = platform::wait_for_keys(typed_.empty() ? -1 : kEscapeWaitMilliseconds);
      if (wait == KeyWait::kSignal) continue;
      if (wait == KeyWait::kTimeout) {
        escape_waited = true;
        continue;
      }
      if (wait == KeyWait::kGone || !read_some()) {
        // The terminal has hung up: nothing more can be typed.
        return finish(AnswerStatus::kEndOfInput, {});
      }
    }
  }

  // The terminal's own line editing: it echoes what is typed and ends the line with Enter.
  AnswerStatus read_cooked(std::string& answer) {
    bool any = false;
    for (;;) {
      if (platform::take_interrupt()) {
        typed_.clear();
        return AnswerStatus::kBreak;
      }
      // Back from a stop or after a resize the terminal shows the line itself; nothing is to be
      // drawn again.
      platform::take_continue();
      platform::take_resize();
      std::size_t line_end = typed_.find('\n');
      if (line_end != std::string::npos) {
        answer.append(typed_, 0, line_end);
        typed_.erase(0, line_end + 1);
        break;
      }
      answer += typed_;
      typed_.clear();
      KeyWait wait = platform::wait_for_keys(-1);
      if (wait == KeyWait::kSignal) continue;
      if (wait != KeyWait::kReadable || !read_some()) {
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
  platform::File keyboard_ = platform::standard_stream(platform::StandardStream::kInput);
  platform::File screen_ = platform::standard_stream(platform::StandardStream::kOutput);
  std::string pending_;
  std::string
      typed_;  // bytes typed but not used yet: the rest of a paste waits for the next question
  std::string row_;
  int escape_state_ = 0;
};

}  // namespace

std::unique_ptr<ConsoleIo> make_terminal_console_io() {
  platform::File screen = platform::standard_stream(platform::StandardStream::kOutput);
  TerminalSetup setup;
  // The editor needs the screen to be the terminal it reads from; TERM decides only whether it
  // may move the cursor.
  setup.editing = platform::is_terminal(screen) && platform::terminal_settings_readable();
  setup.cursor_moves = platform::takes_escape_sequences(screen);
  setup.screen_kind = screen_kind_of(screen);
  return std::make_unique<TerminalIo>(setup);
}

}  // namespace tk
