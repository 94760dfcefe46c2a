#ifndef TK_TESTS_TMUX_WINDOW_H_
#define TK_TESTS_TMUX_WINDOW_H_

// A program in a tmux window, for the tests that type at a real terminal and read back what it
// shows (the Linux programs, and the Windows ones under Wine); and the one wait of those tests:
// until a condition holds, or a while has passed.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace tk::testing {

/// Polls `holds` every few milliseconds until it is true (then true) or `patience` has passed
/// (then false, with no failure recorded: the caller says what it was waiting for).
bool wait_until(const std::function<bool()>& holds, std::chrono::milliseconds patience);

/// True when the shell finds the command `name`.
bool command_exists(const std::string& name);

/// `text` in single quotes for the shell.
std::string shell_quoted(const std::string& text);

/// A key or keys given to tmux's send-keys: a text typed as it stands, or the name of a key.
struct Keys {
  /// True for a text typed as it stands, false for a key's name such as Enter or C-c.
  bool literal;
  /// The text, or the key's name.
  std::string text;
};

/// A text typed as it stands.
Keys typed(std::string text);

/// The key of tmux's `name`.
Keys key(std::string name);

/// A shell command in a tmux window of `columns` x `rows`, on a tmux server of its own that
/// ends with the window; the command starts in `folder`.
class TmuxWindow {
 public:
  /// Starts the window; started() says whether tmux did.
  TmuxWindow(const std::string& folder, const std::string& command, int columns, int rows);
  TmuxWindow(const TmuxWindow&) = delete;
  TmuxWindow& operator=(const TmuxWindow&) = delete;
  ~TmuxWindow();

  /// True when tmux started the window; start_output() then holds what it said.
  bool started() const { return started_; }
  /// What tmux wrote when it started the window.
  const std::string& start_output() const { return start_output_; }

  /// Types `keys` one after the other.
  void send(const std::vector<Keys>& keys);
  /// Gives the window a new size.
  void resize(int columns, int rows);
  /// The rows that the window shows, blanks at the ends of rows dropped.
  std::vector<std::string> rows();
  /// Waits until the window shows `expected`; false, with the difference reported as a test
  /// failure, when it still does not after `patience`.
  bool wait_screen(const std::vector<std::string>& expected, std::chrono::milliseconds patience);
  /// Waits until one of the window's rows is `text`; false, with a failure, after `patience`.
  bool wait_row(const std::string& text, std::chrono::milliseconds patience);

 private:
  std::string tmux(const std::string& arguments, int* status = nullptr);

  std::string socket_;
  int rows_;
  bool started_ = false;
  std::string start_output_;
};

}  // namespace tk::testing

#endif  // TK_TESTS_TMUX_WINDOW_H_
