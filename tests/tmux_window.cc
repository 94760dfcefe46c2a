// The tmux window of the terminal tests: tmux run through the shell on a server socket of the
// window's own, so that no user's tmux server and no test running beside it is touched.

#include "tests/tmux_window.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace tk::testing {

// Each window operation becomes one tmux command line, run to its end by the private tmux(), which
// hands back the text it printed. The constructor has to create the session first, since sending,
// resizing and capturing all address it by name. The program inside draws in its own time, so the
// waits capture the screen again and again through this polling loop, which tests the condition
// before the clock: even a patience of zero gives it one try.
bool wait_until(const std::function<bool()>& holds, std::chrono::milliseconds patience) {
  auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (holds()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool command_exists(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

std::string shell_quoted(const std::string& text) {
  std::string out = "'";
  for (char ch : text) {
    // A single quote cannot stand inside single quotes, so the quoting is closed, an escaped quote
    // added and the quoting reopened: it's becomes 'it'\''s'.
    if (ch == '\'') {
      out += "'\\''";
    } else {
      out += ch;
    }
  }
  return out + "'";
}

Keys typed(std::string text) {
  return {true, std::move(text)};
}

Keys key(std::string name) {
  return {false, std::move(name)};
}

TmuxWindow::TmuxWindow(const std::string& folder, const std::string& command, int columns, int rows)
    : rows_(rows) {
  // The counter tells apart the windows of one process, and the process id those of tests running
  // at the same time.
  static int windows = 0;
  socket_ = "tk-test-" + std::to_string(getpid()) + "-" + std::to_string(windows++);
  int status = 0;
  start_output_ =
      tmux("new-session -d -s talvek -x " + std::to_string(columns) + " -y " +
               std::to_string(rows) + " -c " + shell_quoted(folder) + " " + shell_quoted(command),
           &status);
  started_ = status == 0;
}

TmuxWindow::~TmuxWindow() {
  tmux("kill-server");
}

void TmuxWindow::send(const std::vector<Keys>& keys) {
  for (const Keys& each : keys) {
    // With -l tmux types the word Enter as five letters; without it, it presses that key.
    tmux("send-keys -t talvek " + std::string(each.literal ? "-l " : "") + shell_quoted(each.text));
  }
}

void TmuxWindow::resize(int columns, int rows) {
  // rows() cuts and pads to this height, so it must follow the window's.
  rows_ = rows;
  tmux("resize-window -t talvek -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

std::vector<std::string> TmuxWindow::rows() {
  std::string shown = tmux("capture-pane -p -t talvek");
  std::vector<std::string> rows;
  std::size_t at = 0;
  std::size_t count = static_cast<std::size_t>(rows_);
  while (at < shown.size() && rows.size() < count) {
    std::size_t end = shown.find('\n', at);
    if (end == std::string::npos) end = shown.size();
    std::string row = shown.substr(at, end - at);
    // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole row is erased.
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(row);
    at = end + 1;
  }
  rows.resize(count);
  return rows;
}

bool TmuxWindow::wait_screen(const std::vector<std::string>& expected,
                             std::chrono::milliseconds patience) {
  std::vector<std::string> shown;
  if (wait_until(
          [&] {
            shown = rows();
            return shown == expected;
          },
          patience)) {
    return true;
  }
  // The last capture differed from the expected rows, so this records the failure and prints both.
  EXPECT_EQ(shown, expected);
  return false;
}

bool TmuxWindow::wait_row(const std::string& text, std::chrono::milliseconds patience) {
  std::vector<std::string> shown;
  if (wait_until(
          [&] {
            shown = rows();
            return std::find(shown.begin(), shown.end(), text) != shown.end();
          },
          patience)) {
    return true;
  }
  ADD_FAILURE() << "no row " << ::testing::PrintToString(text) << " in "
                << ::testing::PrintToString(shown);
  return false;
}

std::string TmuxWindow::tmux(const std::string& arguments, int* status) {
  // Without TMUX a run started inside tmux is not taken for a nested one, and /dev/null keeps the
  // user's configuration out.
  std::string command = "env -u TMUX tmux -L " + socket_ + " -f /dev/null " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string out;
  char chunk[4096];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, got);
  // This is a wait status, not the bare exit code: on Linux an exit with 1 gives 256, so compare
  // it only with 0.
  int result = pclose(pipe);
  if (status != nullptr) *status = result;
  return out;
}

}  // namespace tk::testing
