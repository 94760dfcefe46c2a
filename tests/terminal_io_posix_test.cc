// The programs on a pseudo-terminal: keys typed into them, everything they write read back, and
// the terminal's settings compared after every way out.
#include "common/console/terminal_io.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/deck/deck_file.h"
#include "common/error.h"
#include "tests/run_program.h"
#include "tests/tmux_window.h"

namespace tk {
namespace {

using testing::program_path;
using testing::run_program;
using testing::TempFolder;

constexpr auto kPatience = std::chrono::seconds(10);

std::string describe(const termios& settings) {
  std::ostringstream text;
  text << std::hex << "iflag " << settings.c_iflag << " oflag " << settings.c_oflag << " cflag "
       << settings.c_cflag << " lflag " << settings.c_lflag << " ispeed " << cfgetispeed(&settings)
       << " ospeed " << cfgetospeed(&settings) << " cc";
  for (cc_t c : settings.c_cc) text << ' ' << static_cast<int>(c);
  return text.str();
}

// How a program is started on a pseudo-terminal.
struct PtyOptions {
  int columns = 80;
  const char* term = "xterm";  // nullptr: TERM unset
  std::string output_file;     // standard output goes to this file instead of the terminal
  const char* locale = "C";    // LC_ALL
};

// One of the suite's programs on the slave side of a pseudo-terminal of 80x25. The slave stays
// open here too, so its settings can be read after the program has ended.
class PtyProgram {
 public:
  PtyProgram(const std::string& name, const std::string& folder, const PtyOptions& options = {}) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = static_cast<unsigned short>(options.columns);
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
      ADD_FAILURE() << "openpty: " << std::strerror(errno);
      return;
    }
    tcgetattr(slave_, &before_);
    std::string path = program_path(name);
    pid_ = fork();
    if (pid_ == 0) {
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      for (int fd = 0; fd <= 2; ++fd) dup2(slave_, fd);
      if (!options.output_file.empty()) {
        int output = open(options.output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(output, STDOUT_FILENO);
        close(output);
      }
      close(master_);
      close(slave_);
      rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      if (chdir(folder.c_str()) != 0) _exit(126);
      unsetenv("COMSPEC");  // the deleter then runs the suite's own interpreter
      if (options.term == nullptr) {
        unsetenv("TERM");
      } else {
        setenv("TERM", options.term, 1);
      }
      setenv("LC_ALL", options.locale, 1);
      execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }

  ~PtyProgram() {
    if (pid_ > 0 && status_ < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }

  void type(std::string_view bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Reads until the output holds `text` after what earlier waits found; false after a while.
  bool wait_for(std::string_view text) {
    std::size_t found = std::string::npos;
    if (testing::wait_until(
            [&] {
              drain(0);
              found = output_.find(text, mark_);
              return found != std::string::npos;
            },
            kPatience)) {
      mark_ = found + text.size();
      return true;
    }
    ADD_FAILURE() << "no " << ::testing::PrintToString(std::string(text)) << " in "
                  << ::testing::PrintToString(output_.substr(mark_));
    return false;
  }

  // Waits until the program has put the terminal into raw mode (a question or the key wait).
  bool wait_raw() {
    if (testing::wait_until(
            [&] {
              drain(0);
              return (settings().c_lflag & ICANON) == 0;
            },
            kPatience)) {
      return true;
    }
    ADD_FAILURE() << "the terminal never went into raw mode";
    return false;
  }

  // The exit status, or 128 + the signal that ended the program; -1 when it does not end.
  int wait_exit() {
    int wait_status = 0;
    if (testing::wait_until(
            [&] {
              drain(0);
              return waitpid(pid_, &wait_status, WNOHANG) == pid_;
            },
            kPatience)) {
      drain(0);
      status_ = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
      return status_;
    }
    ADD_FAILURE() << "the program did not end";
    return -1;
  }

  // True once the program has stopped as a job.
  bool wait_stopped() {
    if (testing::wait_until(
            [&] {
              drain(0);
              int wait_status;
              return waitpid(pid_, &wait_status, WNOHANG | WUNTRACED) == pid_ &&
                     WIFSTOPPED(wait_status);
            },
            kPatience)) {
      return true;
    }
    ADD_FAILURE() << "the program did not stop";
    return false;
  }

  // True when the program is still running after a short while.
  bool still_running() {
    drain(200);
    return waitpid(pid_, nullptr, WNOHANG) == 0;
  }

  void send(int signal_number) { kill(pid_, signal_number); }

  // Gives the window a new width, as a resize of the terminal's window does; the program hears
  // of it by SIGWINCH.
  void set_columns(int columns) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = static_cast<unsigned short>(columns);
    ioctl(master_, TIOCSWINSZ, &size);
  }

  // Bytes typed that nobody has read: they would reach the shell after the program.
  int unread_input() const {
    int count = -1;
    ioctl(slave_, FIONREAD, &count);
    return count;
  }

  termios settings() const {
    termios now{};
    tcgetattr(slave_, &now);
    return now;
  }
  const termios& before() const { return before_; }
  const std::string& output() const { return output_; }

 private:
  void drain(int milliseconds) {
    pollfd ready{master_, POLLIN, 0};
    if (poll(&ready, 1, milliseconds) <= 0) return;
    char chunk[4096];
    ssize_t got;
    while ((got = ::read(master_, chunk, sizeof chunk)) > 0) output_.append(chunk, got);
  }

  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  int status_ = -1;
  termios before_{};
  std::string output_;
  std::size_t mark_ = 0;
};

// The bytes a terminal receives for a screen transcript of plain mode: a clear is the cursor
// home and erase, and the terminal's output processing turns each line feed into CR LF.
std::string as_terminal_bytes(std::string_view transcript, bool clears = true) {
  std::string out;
  for (char ch : transcript) {
    if (ch == '\f' && clears) {
      out += "\x1b[H\x1b[2J";
    } else if (ch == '\n') {
      out += "\r\n";
    } else {
      out += ch;
    }
  }
  return out;
}

// Replaces, in order, each `from` of the transcript with its `to`.
std::string replaced(std::string transcript,
                     const std::vector<std::pair<std::string, std::string>>& changes) {
  std::size_t from = 0;
  for (const auto& [before, after] : changes) {
    std::size_t at = transcript.find(before, from);
    if (at == std::string::npos) {
      ADD_FAILURE() << "no " << ::testing::PrintToString(before) << " in the transcript";
      return transcript;
    }
    transcript.replace(at, before.size(), after);
    from = at + after.size();
  }
  return transcript;
}

constexpr const char* kNumberPrompt = "Enter Number: ";
constexpr const char* kNamePrompt = "Enter the Name of the DeckFile You Wish to Create: ? ";
constexpr const char* kOverwritePrompt = "Do You Want to Overwrite It? (Y or N): ";
constexpr const char* kLeavePrompt = "Do You Want to Leave the Program, (Y or N): ? ";
constexpr const char* kBreak = "*Break*";

// One answer typed at the terminal: the keys, what the editor draws for them, and the line a
// plain run shows for the answer that the program took.
struct Answer {
  std::string prompt;
  std::string keys;
  std::string drawn;
  std::string echo;  // the answer as plain mode shows it, with its line end
};

struct AnswersCase {
  const char* name;
  std::vector<Answer> answers;
  std::string deck_name;
  // False where the screen after the answers differs from the plain run's: plain mode counts
  // columns in bytes, a UTF-8 terminal in cells.
  bool same_screen_after = true;
};

// Types the answers of `c` into the generator on a terminal and checks the whole output against
// a plain run given the answers the program should have taken, as the echoes show them (the
// plain echo breaks the line after 80 bytes); the deck files must be equal too. `clears` is
// false where the screen is cleared with a form feed.
void expect_edited_answers(const AnswersCase& c, const PtyOptions& options = {},
                           bool clears = true) {
  SCOPED_TRACE(c.name);
  TempFolder folder;
  TempFolder plain_folder;
  std::string plain_input;
  std::vector<std::pair<std::string, std::string>> changes;
  for (const Answer& answer : c.answers) {
    std::string taken = answer.echo;
    std::erase(taken, '\n');
    plain_input += taken + "\n";
    changes.emplace_back(answer.prompt + answer.echo, answer.prompt + answer.drawn);
  }
  testing::RunResult plain = run_program("tkdkgen", plain_folder.path(), plain_input);
  ASSERT_EQ(plain.status, 0) << plain.output;

  PtyProgram program("tkdkgen", folder.path(), options);
  for (const Answer& answer : c.answers) {
    ASSERT_TRUE(program.wait_for(answer.prompt));
    if (answer.keys.empty()) continue;  // answered by what was typed before
    ASSERT_TRUE(program.wait_raw());
    program.type(answer.keys);
  }
  EXPECT_EQ(program.wait_exit(), 0);
  std::string expected = as_terminal_bytes(replaced(plain.output, changes), clears);
  if (!c.same_screen_after) {
    const Answer& last = c.answers.back();
    std::string until = as_terminal_bytes(last.prompt + last.drawn, clears);
    expected.resize(expected.find(until) + until.size());
    EXPECT_EQ(program.output().substr(0, expected.size()), expected);
  } else {
    EXPECT_EQ(program.output(), expected);
  }
  EXPECT_EQ(folder.read(c.deck_name), plain_folder.read(c.deck_name));
  EXPECT_EQ(describe(program.settings()), describe(program.before()));
}

// Types the answers into the generator on a terminal and checks the whole output against a
// plain run given the answers the program should have taken: the same screen, but for the
// editor's drawing of each answer. The deck files must be equal too.
TEST(TerminalGenerator, TakesTheEditedAnswers) {
  const std::string x255(255, 'x');
  const AnswersCase cases[] = {
      {"backspace",
       {{kNumberPrompt,
         "12\x7f"
         "3\r",
         "12\x1b[1D\x1b[K"
         "3\r\n",
         "13\n"},
        {kNamePrompt, "GAME1.DEKx\b\r", "GAME1.DEKx\x1b[1D\x1b[K\r\n", "GAME1.DEK\n"}},
       "GAME1.DEK"},
      {"tab",
       {{kNumberPrompt, "1\r", "1\r\n", "1\n"},
        {kNamePrompt, "A\tB\r", "A       B\r\n", "A       B\n"}},
       "A       B"},
      {"left, right, home, end",
       {{kNumberPrompt, "25\x1b[D\x1b[D-\x1b[C\x1b[C\r",
         "25\x1b[1D\x1b[1D-25\x1b[2D\x1b[1C\x1b[1C\r\n", "-25\n"},
        {kNamePrompt, "GME1.DEK\x1b[H\x1b[CA\x1b[F\r",
         "GME1.DEK\x1b[8D\x1b[1C"
         "AME1.DEK\x1b[7D\x1b[7C\r\n",
         "GAME1.DEK\n"}},
       "GAME1.DEK"},
      {"ignored function keys",
       {{kNumberPrompt,
         "1\x1b[15~\x1bOP\x1b[A"
         "2\r",
         "12\r\n", "12\n"},
        {kNamePrompt, "D.DEK\r", "D.DEK\r\n", "D.DEK\n"}},
       "D.DEK"},
      {"the 256th character",
       {{kNumberPrompt, "1\r", "1\r\n", "1\n"},
        {kNamePrompt, x255 + "y\r",
         x255.substr(0, 27) + "\r\n" + x255.substr(0, 80) + "\r\n" + x255.substr(0, 80) + "\r\n" +
             x255.substr(0, 68) + "\a\r\n",
         x255.substr(0, 27) + "\n" + x255.substr(0, 80) + "\n" + x255.substr(0, 80) + "\n" +
             x255.substr(0, 68) + "\n"}},
       x255},
      {"pasted lines, the rest kept for the next question",
       {{kNumberPrompt, "\x1b[200~7\r\nGAME7.DEK\x1b[201~\r", "7\r\n", "7\n"},
        {kNamePrompt, "", "GAME7.DEK\r\n", "GAME7.DEK\n"}},
       "GAME7.DEK"},
  };
  for (const AnswersCase& c : cases) expect_edited_answers(c);
}

struct BreakCase {
  const char* name;
  bool deck_exists;
  std::vector<Answer> answers;  // typed before the question that is broken off
  std::string prompt;
  std::string keys;  // typed at that question; empty: SIGINT is sent instead of Ctrl-C
  std::string drawn;
};

// Ctrl-C at each kind of question (a number, a text with and without the question mark) and
// SIGINT from outside: the answer stays on the screen, "*Break*" follows it, the key wait
// takes one key, and the program ends with status 1, the terminal as it was.
TEST(TerminalGenerator, BreaksOffAtEachKindOfQuestion) {
  const BreakCase cases[] = {
      {"number", false, {}, kNumberPrompt, "12\x03", "12"},
      {"text with question mark",
       false,
       {{kNumberPrompt, "5\r", "5\r\n", "5\n"}},
       kNamePrompt,
       "AB\x1b[D\x03",
       "AB\x1b[1D\x1b[1C"},
      {"text without question mark",
       true,
       {{kNumberPrompt, "5\r", "5\r\n", "5\n"},
        {kNamePrompt, "GAME1.DEK\r", "GAME1.DEK\r\n", "GAME1.DEK\n"}},
       kOverwritePrompt,
       "y\x03",
       "y"},
      {"leave question", false, {{kNumberPrompt, "0\r", "0\r\n", "0\n"}}, kLeavePrompt, "\x03", ""},
      {"interrupt from outside", false, {}, kNumberPrompt, "", "7"},
      // An answer that fills its row: "*Break*" goes to the next row, as after any full row.
      {"answer up to column 80",
       false,
       {},
       kNumberPrompt,
       std::string(66, '1') + "\x03",
       std::string(66, '1') + "\n"},
      {"answer up to column 80, cursor inside",
       false,
       {},
       kNumberPrompt,
       std::string(66, '1') + "\x1b[D\x03",
       std::string(66, '1') + "\r\x1b[79C1\n"},
  };
  for (const BreakCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    TempFolder plain_folder;
    if (c.deck_exists) {
      folder.write("GAME1.DEK", "old\r\n");
      plain_folder.write("GAME1.DEK", "old\r\n");
    }
    std::string plain_input;
    std::vector<std::pair<std::string, std::string>> changes;
    for (const Answer& answer : c.answers) {
      plain_input += answer.echo;
      changes.emplace_back(answer.prompt + answer.echo, answer.prompt + answer.drawn);
    }
    changes.emplace_back(c.prompt + kBreak, c.prompt + c.drawn + kBreak);
    testing::RunResult plain = run_program("tkdkgen", plain_folder.path(), plain_input);
    ASSERT_EQ(plain.status, 1) << plain.output;

    PtyProgram program("tkdkgen", folder.path());
    for (const Answer& answer : c.answers) {
      ASSERT_TRUE(program.wait_for(answer.prompt));
      ASSERT_TRUE(program.wait_raw());
      program.type(answer.keys);
    }
    ASSERT_TRUE(program.wait_for(c.prompt));
    ASSERT_TRUE(program.wait_raw());
    if (c.keys.empty()) {
      program.type("7");
      ASSERT_TRUE(program.wait_for("7"));
      program.send(SIGINT);
    } else {
      program.type(c.keys);
    }
    ASSERT_TRUE(program.wait_for(kBreak));
    ASSERT_TRUE(program.wait_raw());  // the key wait
    EXPECT_TRUE(program.still_running());
    program.type("k");
    EXPECT_EQ(program.wait_exit(), 1);
    EXPECT_EQ(program.output(), as_terminal_bytes(replaced(plain.output, changes)));
    if (c.deck_exists) {
      EXPECT_EQ(folder.read("GAME1.DEK"), "old\r\n");
    }
    EXPECT_EQ(describe(program.settings()), describe(program.before()));
  }
}

// A signal that ends the program while it reads an answer in raw mode: the terminal is given
// back and the program ends as the signal asks.
TEST(TerminalGenerator, GivesTheTerminalBackWhenASignalEndsIt) {
  TempFolder plain_folder;
  testing::RunResult plain = run_program("tkdkgen", plain_folder.path(), "");
  std::string shown = plain.output.substr(0, plain.output.find(kBreak));
  for (int signal_number : {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT}) {
    SCOPED_TRACE(strsignal(signal_number));
    TempFolder folder;
    PtyProgram program("tkdkgen", folder.path());
    ASSERT_TRUE(program.wait_for(kNumberPrompt));
    ASSERT_TRUE(program.wait_raw());
    program.type("4");
    ASSERT_TRUE(program.wait_for("4"));
    EXPECT_NE(describe(program.settings()), describe(program.before()));
    program.send(signal_number);
    EXPECT_EQ(program.wait_exit(), 128 + signal_number);
    EXPECT_EQ(program.output(), as_terminal_bytes(shown) + "4");
    EXPECT_EQ(describe(program.settings()), describe(program.before()));
  }
}

// Ctrl-Z typed, or SIGTSTP sent from outside: the job stops with the terminal given back; on
// SIGCONT the prompt and the answer so far are shown again from the row's start, and editing
// goes on.
TEST(TerminalGenerator, StopsAndResumesWithTheAnswerShownAgain) {
  TempFolder plain_folder;
  testing::RunResult plain = run_program("tkdkgen", plain_folder.path(), "123\nGAME1.DEK\n");
  ASSERT_EQ(plain.status, 0);
  std::string expected = as_terminal_bytes(replaced(
      plain.output,
      {{std::string(kNumberPrompt) + "123\n",
        std::string(kNumberPrompt) + "12\r" + kNumberPrompt + "123\r\n"},
       {std::string(kNamePrompt) + "GAME1.DEK\n", std::string(kNamePrompt) + "GAME1.DEK\r\n"}}));
  for (bool typed : {true, false}) {
    SCOPED_TRACE(typed ? "Ctrl-Z" : "SIGTSTP");
    TempFolder folder;
    PtyProgram program("tkdkgen", folder.path());
    ASSERT_TRUE(program.wait_for(kNumberPrompt));
    ASSERT_TRUE(program.wait_raw());
    program.type("12");
    ASSERT_TRUE(program.wait_for("12"));
    if (typed) {
      program.type("\x1a");
    } else {
      program.send(SIGTSTP);
    }
    ASSERT_TRUE(program.wait_stopped());
    EXPECT_EQ(describe(program.settings()), describe(program.before()));
    program.send(SIGCONT);
    ASSERT_TRUE(program.wait_for(std::string(kNumberPrompt) + "12"));
    ASSERT_TRUE(program.wait_raw());
    program.type("3\r");
    ASSERT_TRUE(program.wait_for(kNamePrompt));
    ASSERT_TRUE(program.wait_raw());
    program.type("GAME1.DEK\r");
    EXPECT_EQ(program.wait_exit(), 0);
    EXPECT_EQ(program.output(), expected);
    EXPECT_EQ(folder.read("GAME1.DEK"), plain_folder.read("GAME1.DEK"));
    EXPECT_EQ(describe(program.settings()), describe(program.before()));
  }
}

// True once the shell of a tmux window has written the program's exit status into the file
// "status" of `folder`.
bool wait_for_status(const TempFolder& folder) {
  return testing::wait_until(
      [&] {
        return folder.exists("status") && folder.read("status").find('\n') != std::string::npos;
      },
      kPatience);
}

// The 25 rows that a screen shows after `transcript` has been written to it since its last
// clear, blanks at the ends of rows dropped.
std::vector<std::string> screen_rows(std::string_view transcript) {
  transcript.remove_prefix(transcript.rfind('\f') + 1);
  std::vector<std::string> rows(1);
  for (char ch : transcript) {
    if (ch == '\n') {
      rows.emplace_back();
    } else {
      rows.back() += ch;
    }
  }
  if (rows.size() > 25) rows.erase(rows.begin(), rows.end() - 25);
  rows.resize(25);
  for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
  return rows;
}

// The generator in a tmux window of 80 and of 132 columns, a seed and a long name typed with
// send-keys: what the window shows is what the plain transcript shows, row for row, because the
// program itself ends its rows at column 80.
TEST(TerminalInTmux, ShowsTheGeneratorScreenAsAPersonSeesIt) {
  if (!testing::command_exists("tmux")) {
    GTEST_SKIP() << "tmux is not installed; the test of the screen in tmux is skipped";
  }
  const std::string name = "TALVEK" + std::string(60, 'x') + ".DEK";
  TempFolder plain_folder;
  testing::RunResult asked = run_program("tkdkgen", plain_folder.path(), "1\n");
  std::string typed_screen = asked.output.substr(0, asked.output.rfind(kBreak)) + name;
  // The plain echo breaks the answer at column 80, as the window does.
  typed_screen = replaced(
      typed_screen, {{std::string(kNamePrompt) + name,
                      std::string(kNamePrompt) + name.substr(0, 27) + "\n" + name.substr(27)}});
  testing::RunResult done = run_program("tkdkgen", plain_folder.path(), "1\n" + name + "\n");
  ASSERT_EQ(done.status, 0) << done.output;

  for (int columns : {80, 132}) {
    SCOPED_TRACE(std::to_string(columns) + " columns");
    TempFolder folder;
    testing::TmuxWindow window(
        folder.path(), program_path("tkdkgen") + "; echo $? > status; sleep 60", columns, 25);
    ASSERT_TRUE(window.started()) << window.start_output();
    window.wait_screen(screen_rows(asked.output.substr(
                           0, asked.output.find(kNumberPrompt) + std::strlen(kNumberPrompt))),
                       kPatience);
    window.send({testing::typed("1"), testing::key("Enter")});
    window.wait_screen(screen_rows(asked.output.substr(
                           0, asked.output.find(kNamePrompt) + std::strlen(kNamePrompt))),
                       kPatience);
    window.send({testing::typed(name)});
    window.wait_screen(screen_rows(typed_screen), kPatience);
    window.send({testing::key("Enter")});
    window.wait_screen(screen_rows(done.output), kPatience);
    // The last screen shows before the program has ended and its shell has written the status.
    EXPECT_TRUE(wait_for_status(folder));
    EXPECT_EQ(folder.read("status"), "0\n");
    EXPECT_EQ(folder.read(name), plain_folder.read(name));
  }
}

// In tmux, which wraps its rows anew when its window changes width, a long answer being edited
// is drawn again at each width: one copy of the prompt, the prompt's row and the answer in rows
// of the new width (80 at most), nothing below, and the rows above as they were.
TEST(TerminalInTmux, DrawsTheAnswerAgainAtEachWindowWidth) {
  if (!testing::command_exists("tmux")) {
    GTEST_SKIP() << "tmux is not installed; the test of the screen in tmux is skipped";
  }
  std::string name;
  for (int i = 0; name.size() < 200; ++i) name += static_cast<char>('a' + i % 26);
  TempFolder plain_folder;
  ASSERT_EQ(run_program("tkdkgen", plain_folder.path(), "1\n" + name + "\n").status, 0);
  TempFolder folder;
  testing::TmuxWindow window(folder.path(),
                             program_path("tkdkgen") + "; echo $? > status; sleep 60", 80, 25);
  ASSERT_TRUE(window.started()) << window.start_output();
  // Waits until the window shows the prompt's row and the answer in rows of `width` from the
  // prompt's start, the number's row above them and nothing below.
  auto wait_answer_rows = [&](int width) {
    const std::string line = std::string(kNamePrompt) + name;
    std::vector<std::string> rows;
    auto drawn = [&] {
      rows = window.rows();
      auto first = std::find(rows.begin(), rows.end(), line.substr(0, width));
      if (first == rows.end() || first - rows.begin() < 2) return false;
      std::vector<std::string> expected(rows.begin(), first - 2);
      expected.push_back("Enter Number: 1");
      expected.emplace_back();
      for (std::size_t at = 0; at < line.size(); at += width) {
        expected.push_back(line.substr(at, width));
      }
      expected.resize(25);
      return rows == expected;
    };
    if (!testing::wait_until(drawn, kPatience)) {
      ADD_FAILURE() << "at width " << width << " the window shows "
                    << ::testing::PrintToString(rows);
    }
  };
  window.wait_row("Enter Number:", kPatience);
  window.send({testing::typed("1"), testing::key("Enter")});
  window.wait_row("Enter the Name of the DeckFile You Wish to Create: ?", kPatience);
  window.send({testing::typed(name)});
  wait_answer_rows(80);
  for (int columns : {60, 100, 33, 80}) {
    window.resize(columns, 25);
    wait_answer_rows(std::min(columns, 80));
  }
  window.send({testing::key("Enter")});
  EXPECT_TRUE(wait_for_status(folder));
  EXPECT_EQ(folder.read("status"), "0\n");
  EXPECT_EQ(folder.read(name), plain_folder.read(name));
}

// When standard output is not the terminal, the terminal's own line editing reads the answers
// and echoes them; the program does not show them again, and the terminal never leaves its own
// mode.
TEST(TerminalGenerator, LeavesTheEditingToTheTerminalWhenTheOutputGoesElsewhere) {
  TempFolder shared;
  TempFolder plain_folder;
  testing::RunResult plain = run_program("tkdkgen", plain_folder.path(), "1\nGAME1.DEK\n");
  TempFolder folder;
  PtyOptions options;
  options.output_file = shared.file("screen");
  PtyProgram program("tkdkgen", folder.path(), options);
  // Lines typed ahead wait in the terminal until the program reads them, one per answer.
  program.type("1\rGAME1.DEK\r");
  EXPECT_EQ(program.wait_exit(), 0);
  EXPECT_EQ(program.output(), "1\r\nGAME1.DEK\r\n");
  EXPECT_EQ(testing::read_file(options.output_file),
            replaced(plain.output, {{std::string(kNumberPrompt) + "1\n", kNumberPrompt},
                                    {std::string(kNamePrompt) + "GAME1.DEK\n", kNamePrompt}}));
  EXPECT_EQ(folder.read("GAME1.DEK"), plain_folder.read("GAME1.DEK"));
  EXPECT_EQ(describe(program.settings()), describe(program.before()));
}

// The plain echo of a long answer: a line end after each 80 bytes from the prompt's end at
// column `column`, as plain mode counts them.
std::string plain_echo(const std::string& answer, std::size_t column) {
  std::string echo;
  for (char ch : answer) {
    if (column == 80) {
      echo += '\n';
      column = 0;
    }
    echo += ch;
    ++column;
  }
  return echo + "\n";
}

// With TERM "dumb" or unset the same editing rules hold, drawn without escape sequences: the
// keys are echoed, Backspace rubs the character out, Tab gives blanks, the 256th character
// beeps, and the cursor keys do nothing. The screen is cleared with a form feed.
TEST(TerminalGenerator, EditsOnADumbTerminalWithoutEscapeSequences) {
  const std::string x255(255, 'x');
  const AnswersCase cases[] = {
      {"backspace and left",
       {{kNumberPrompt, "203\x7f\x1b[D5\r", "203\b \b5\r\n", "205\n"},
        {kNamePrompt, "A\tB\r", "A       B\r\n", "A       B\n"}},
       "A       B"},
      {"the 256th character",
       {{kNumberPrompt, "1\x1b[15~\r", "1\r\n", "1\n"},
        {kNamePrompt, x255 + "y\r", x255 + "\a\r\n", plain_echo(x255, 53)}},
       x255},
  };
  for (const char* term : {"dumb", static_cast<const char*>(nullptr)}) {
    SCOPED_TRACE(term ? term : "TERM unset");
    PtyOptions options;
    options.term = term;
    for (const AnswersCase& c : cases) expect_edited_answers(c, options, false);
  }
  // Ctrl-C breaks off as at any terminal, with nothing echoed for it.
  TempFolder plain_folder;
  testing::RunResult broken = run_program("tkdkgen", plain_folder.path(), "");
  TempFolder folder;
  PtyOptions options;
  options.term = "dumb";
  PtyProgram program("tkdkgen", folder.path(), options);
  ASSERT_TRUE(program.wait_for(kNumberPrompt));
  ASSERT_TRUE(program.wait_raw());
  program.type("12\x03");
  ASSERT_TRUE(program.wait_for(kBreak));
  ASSERT_TRUE(program.wait_raw());
  program.type("k");
  EXPECT_EQ(program.wait_exit(), 1);
  EXPECT_EQ(
      program.output(),
      as_terminal_bytes(replaced(broken.output, {{std::string(kNumberPrompt) + kBreak,
                                                  std::string(kNumberPrompt) + "12" + kBreak}}),
                        false));
  EXPECT_EQ(describe(program.settings()), describe(program.before()));
}

// In a UTF-8 locale the editor works by character and counts cells: two Backspaces after "e
// acute" and "x" leave nothing of either, a wide character that would cross column 80 starts
// the next row, a combining mark stays with its letter, and a character whose bytes do not
// fit in 255 is refused with a beep.
TEST(TerminalGenerator, EditsUtf8ByCharacterAndCell) {
  const std::string e_acute = "\xc3\xa9";
  const std::string wide = "\xe4\xb8\x80";
  std::string thirteen_wide;
  for (int i = 0; i < 13; ++i) thirteen_wide += wide;
  const std::string wrapped = thirteen_wide + wide + "e\xcc\x81";
  std::string e254;
  for (int i = 0; i < 127; ++i) e254 += e_acute;
  auto times = [](const std::string& text, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += text;
    return out;
  };
  const AnswersCase cases[] = {
      {"backspace takes a whole character",
       {{kNumberPrompt, "1\r", "1\r\n", "1\n"},
        {kNamePrompt, e_acute + "x\x7f\x7fy\r", e_acute + "x\x1b[1D\x1b[K\x1b[1D\x1b[Ky\r\n",
         "y\n"}},
       "y"},
      {"a wide character and a combining mark at the wrap",
       {{kNumberPrompt, "1\r", "1\r\n", "1\n"},
        {kNamePrompt, wrapped + "\r", thirteen_wide + " \r\n" + wide + "e\x1b[1De\xcc\x81\r\n",
         plain_echo(wrapped, 53)}},
       wrapped,
       false},
      {"the limit is on bytes",
       {{kNumberPrompt, "1\r", "1\r\n", "1\n"},
        {kNamePrompt, e254 + e_acute + "y\r",
         times(e_acute, 27) + "\r\n" + times(e_acute, 80) + "\r\n" + times(e_acute, 20) + "\ay\r\n",
         plain_echo(e254 + "y", 53)}},
       e254 + "y",
       false},
  };
  PtyOptions options;
  options.locale = "C.UTF-8";
  for (const AnswersCase& c : cases) expect_edited_answers(c, options);
}

// A resize while an answer is edited: the prompt's row and the answer are drawn again from the
// row's start in rows of the new width, counted as the terminal wraps its rows anew.
TEST(TerminalGenerator, DrawsTheAnswerAgainWhenTheWindowIsResized) {
  std::string name;
  for (int i = 0; name.size() < 200; ++i) name += static_cast<char>('a' + i % 26);
  TempFolder plain_folder;
  testing::RunResult plain = run_program("tkdkgen", plain_folder.path(), "1\n" + name + "\n");
  ASSERT_EQ(plain.status, 0);
  const std::string drawn = name.substr(0, 27) + "\r\n" + name.substr(27, 80) + "\r\n" +
                            name.substr(107, 80) + "\r\n" + name.substr(187);
  // At 60 columns each row of 80 takes two; the cursor, 13 columns into the last row, is six
  // rows below the prompt's.
  const std::string redrawn = "\x1b[6A\r\x1b[J" + std::string(kNamePrompt) + name.substr(0, 7) +
                              "\r\n" + name.substr(7, 60) + "\r\n" + name.substr(67, 60) + "\r\n" +
                              name.substr(127, 60) + "\r\n" + name.substr(187);
  TempFolder folder;
  PtyProgram program("tkdkgen", folder.path());
  ASSERT_TRUE(program.wait_for(kNumberPrompt));
  ASSERT_TRUE(program.wait_raw());
  program.type("1\r");
  ASSERT_TRUE(program.wait_for(kNamePrompt));
  ASSERT_TRUE(program.wait_raw());
  program.type(name);
  ASSERT_TRUE(program.wait_for(name.substr(187)));
  program.set_columns(60);
  ASSERT_TRUE(program.wait_for(as_terminal_bytes(redrawn)));
  program.type("\r");
  EXPECT_EQ(program.wait_exit(), 0);
  EXPECT_EQ(
      program.output(),
      as_terminal_bytes(replaced(
          plain.output, {{std::string(kNumberPrompt) + "1\n", std::string(kNumberPrompt) + "1\r\n"},
                         {std::string(kNamePrompt) + plain_echo(name, 53),
                          std::string(kNamePrompt) + drawn + redrawn + "\r\n"}})));
  EXPECT_EQ(folder.read(name), plain_folder.read(name));
}

// A whole dialogue of the viewer or the deleter typed at the terminal, in a folder that holds
// the deck file of seed 1, and ended either by its answers or by a break at `broken`.
struct Dialogue {
  const char* name;
  const char* program;
  std::vector<Answer> answers;
  Answer broken;  // keys ending in Ctrl-C; no prompt: the answers end the program
  int status;
};

TEST(TerminalViewerAndDeleter, TakeTheEditedAnswers) {
  const std::string deck_prompt = "Please Enter Your Deck File Name: ";
  const std::string output_prompt = "Enter Output Type, S (Screen), F (File), B (Both): ";
  const std::string view_prompt = "Enter the Number for the Card You Wish to View: ";
  const std::string next_prompt = "Enter the Next Number or Return to Exit: ";
  const std::string delete_prompt =
      "Enter the Number for the Card You Wish to Delete or Q to Quit: ";
  const std::string confirm_prompt = "Confirm Deletion of the Card (Y or N): ";
  const Dialogue cases[] = {
      {"viewer",
       "tkdkview",
       {{deck_prompt, "GAME1.DEKK\x7f\r", "GAME1.DEKK\x1b[1D\x1b[K\r\n", "GAME1.DEK\n"},
        {output_prompt, "s\r", "s\r\n", "s\n"},
        {view_prompt, "a36\x1b[15~h\r", "a36h\r\n", "a36h\n"},
        {next_prompt, "\r", "\r\n", "\n"}},
       {},
       0},
      {"viewer, Ctrl-C",
       "tkdkview",
       {{deck_prompt, "GAME1.DEK\r", "GAME1.DEK\r\n", "GAME1.DEK\n"},
        {output_prompt, "S\r", "S\r\n", "S\n"}},
       {view_prompt, "20\x03", "20", ""},
       1},
      {"deleter",
       "tkdkdel",
       {{deck_prompt, "GAME1.DEK\r", "GAME1.DEK\r\n", "GAME1.DEK\n"},
        {delete_prompt, "\t201\r", "        201\r\n", "        201\n"},
        {confirm_prompt, "y\r", "y\r\n", "y\n"},
        {delete_prompt, "q\r", "q\r\n", "q\n"}},
       {},
       0},
      {"deleter, Ctrl-C",
       "tkdkdel",
       {{deck_prompt, "GAME1.DEK\r", "GAME1.DEK\r\n", "GAME1.DEK\n"},
        {delete_prompt, "201\r", "201\r\n", "201\n"}},
       {confirm_prompt, "Y\x03", "Y", ""},
       1},
  };
  for (const Dialogue& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    TempFolder plain_folder;
    for (const TempFolder* each : {&folder, &plain_folder}) {
      ASSERT_EQ(run_program("tkdkgen", each->path(), "1\nGAME1.DEK\n").status, 0);
    }
    std::string plain_input;
    std::vector<std::pair<std::string, std::string>> changes;
    for (const Answer& answer : c.answers) {
      plain_input += answer.echo;
      changes.emplace_back(answer.prompt + answer.echo, answer.prompt + answer.drawn);
    }
    if (!c.broken.prompt.empty()) {
      changes.emplace_back(c.broken.prompt + kBreak, c.broken.prompt + c.broken.drawn + kBreak);
    }
    testing::RunOptions no_comspec;
    no_comspec.unset = {"COMSPEC"};
    testing::RunResult plain = run_program(c.program, plain_folder.path(), plain_input, no_comspec);
    ASSERT_EQ(plain.status, c.status) << plain.output;

    PtyProgram program(c.program, folder.path());
    for (const Answer& answer : c.answers) {
      ASSERT_TRUE(program.wait_for(answer.prompt));
      ASSERT_TRUE(program.wait_raw());
      program.type(answer.keys);
    }
    if (!c.broken.prompt.empty()) {
      ASSERT_TRUE(program.wait_for(c.broken.prompt));
      ASSERT_TRUE(program.wait_raw());
      program.type(c.broken.keys);
      ASSERT_TRUE(program.wait_for(kBreak));
      ASSERT_TRUE(program.wait_raw());
      program.type("\x1b[A");  // a key of several bytes, all of them taken by the key wait
    }
    EXPECT_EQ(program.wait_exit(), c.status);
    EXPECT_EQ(program.output(), as_terminal_bytes(replaced(plain.output, changes)));
    EXPECT_EQ(folder.read("GAME1.DEK"), plain_folder.read("GAME1.DEK"));
    EXPECT_EQ(program.unread_input(), 0);
    EXPECT_EQ(describe(program.settings()), describe(program.before()));
  }
}

// Types `answers` into `program_name` on a terminal, each after its prompt, and waits for the
// end; gives the screen that a plain run shows for them with each answer drawn as the editor
// draws a plain typed line.
struct TypedDialogue {
  std::string expected;  // the plain run's screen as the terminal gets it
  testing::RunResult plain;
};

TypedDialogue type_dialogue(PtyProgram& program, const std::string& program_name,
                            const std::string& plain_folder,
                            const std::vector<std::pair<std::string, std::string>>& answers) {
  std::string plain_input;
  std::vector<std::pair<std::string, std::string>> changes;
  for (const auto& [prompt, answer] : answers) {
    plain_input += answer + "\n";
    changes.emplace_back(prompt + answer + "\n", prompt + answer + "\r\n");
  }
  TypedDialogue dialogue;
  dialogue.plain = run_program(program_name, plain_folder, plain_input);
  for (const auto& [prompt, answer] : answers) {
    if (!program.wait_for(as_terminal_bytes(prompt)) || !program.wait_raw()) break;
    program.type(answer + "\r");
  }
  dialogue.expected = as_terminal_bytes(replaced(dialogue.plain.output, changes));
  return dialogue;
}

// An error's words, which a plain run writes to standard error, stand right under the report at
// the terminal: in the deleter before the key wait, in the viewer before its question.
TEST(TerminalViewerAndDeleter, TellTheErrorInWordsUnderTheReport) {
  const std::string long_name = std::string(112, 'D') + ".DEK";
  struct Case {
    const char* program;
    std::vector<std::pair<std::string, std::string>> answers;
    std::string report;  // with what follows it on the screen
    std::string words;
    bool key_wait;
    int status;
  };
  const Case cases[] = {
      {"tkdkdel",
       {{"Please Enter Your Deck File Name: ", long_name}},
       "Unrecoverable error-- 5 \n",
       "The deck file's name has 116 characters; the deleter can copy names of up to 106. Give "
       "the file a shorter name.",
       true,
       1},
      {"tkdkview",
       {{"Please Enter Your Deck File Name: ", "GAME1.DEK"},
        {"Enter Output Type, S (Screen), F (File), B (Both): ", "S"},
        {"Enter the Number for the Card You Wish to View: ", "99999"},
        {"Hit Any Key To Continue: ", ""},
        {"Please Enter Your Deck File Name: ", ""},
        {"Do You Want To Quit the Program? (Y or N) ", "y"}},
       "Unrecoverable error-- 6 \n",
       kOverflow.words,
       false,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    TempFolder folder;
    TempFolder plain_folder;
    for (const TempFolder* each : {&folder, &plain_folder}) {
      ASSERT_EQ(run_program("tkdkgen", each->path(), "1\nGAME1.DEK\n").status, 0);
      ASSERT_EQ(run_program("tkdkgen", each->path(), "1\n" + long_name + "\n").status, 0);
    }
    std::string plain_input;
    for (const auto& answer : c.answers) plain_input += answer.second + "\n";
    testing::RunResult plain = run_program(c.program, plain_folder.path(), plain_input);
    PtyProgram program(c.program, folder.path());
    for (const auto& [prompt, answer] : c.answers) {
      ASSERT_TRUE(program.wait_for(prompt));
      ASSERT_TRUE(program.wait_raw());
      program.type(answer + "\r");
    }
    if (c.key_wait) {
      ASSERT_TRUE(program.wait_for("Hit any key to return to system"));
      ASSERT_TRUE(program.wait_raw());
      program.type("x");
    }
    EXPECT_EQ(program.wait_exit(), c.status);
    EXPECT_EQ(plain.status, c.status);
    // The transcript on standard output is the same with words or without them.
    std::string next =
        c.key_wait ? "Hit any key to return to system\n" : "\nHit Any Key To Continue: ";
    EXPECT_NE(plain.output.find(c.report + next), std::string::npos);
    EXPECT_EQ(plain.error_output, c.words + "\n");
    EXPECT_NE(program.output().find(as_terminal_bytes(c.report + c.words + "\n" + next)),
              std::string::npos)
        << ::testing::PrintToString(program.output());
  }
}

// A deck file from the other player whose card line and number line hold escape sequences
// (retitle the window, turn the text red, set the clipboard) and a PC character set letter: the
// terminal gets visible stand-ins in their place, the layout unchanged, while the card output
// file and a piped transcript keep every byte.
TEST(TerminalViewer, ShowsTheBytesOfAFileAsVisibleStandIns) {
  const std::string card_line = "201 \x1b]0;PWNED\a\x1b[31mRed card \x82 A1H ";
  const std::string number_line = "Number =      \x1b]52;c;cHduZWQ=\a 7 ";
  const std::string deck =
      "\r\n" + std::string(kDeckHeader) + "\r\n" + std::string(78, '-') + "\r\n" + card_line +
      "\r\n\r\nCoTkDeCk\r\n\r\nFile Name =   evil.dek\r\n" + number_line + "\r\n";
  const std::string view_prompt = "Enter the Number for the Card You Wish to View: ";
  const std::vector<std::pair<std::string, std::string>> answers = {
      {"Please Enter Your Deck File Name: ", "evil.dek"},
      {"Enter Output Type, S (Screen), F (File), B (Both): ", "B"},
      {"or Return for Default File <CARDS.TK> : ", ""},
      {view_prompt, "NUMBER"},
      {"Do You Want to Quit (Y or N): ", "n"},
      {view_prompt, "201"},
      {"Enter the Next Number or Return to Exit: ", ""},
  };
  struct Case {
    const char* locale;
    std::string letter;  // how the terminal shows the PC character set's 0x82
  };
  for (const Case& c : {Case{"C", "M-^B"}, Case{"C.UTF-8", "\xc3\xa9"}}) {
    SCOPED_TRACE(c.locale);
    TempFolder folder;
    TempFolder plain_folder;
    folder.write("evil.dek", deck);
    plain_folder.write("evil.dek", deck);
    PtyOptions options;
    options.locale = c.locale;
    PtyProgram program("tkdkview", folder.path(), options);
    TypedDialogue dialogue = type_dialogue(program, "tkdkview", plain_folder.path(), answers);
    EXPECT_EQ(program.wait_exit(), 0);
    // The piped transcript has the bytes as they are.
    ASSERT_NE(dialogue.plain.output.find("\n" + card_line + "\n"), std::string::npos);
    ASSERT_NE(dialogue.plain.output.find("\f" + number_line + "\n"), std::string::npos);
    EXPECT_EQ(program.output(),
              replaced(dialogue.expected,
                       {{number_line, "Number =      ^[]52;c;cHduZWQ=^G 7 "},
                        {card_line, "201 ^[]0;PWNED^G^[[31mRed card " + c.letter + " A1H "}}));
    EXPECT_EQ(program.output().find("\x1b]"), std::string::npos);
    EXPECT_EQ(program.output().find('\a'), std::string::npos);
    EXPECT_EQ(folder.read("CARDS.TK"),
              "\r\nCARDS From Deckfile <EVIL.DEK>\r\n\r\n" + card_line + "\r\n");
    EXPECT_EQ(folder.read("CARDS.TK"), plain_folder.read("CARDS.TK"));
    EXPECT_EQ(folder.read("evil.dek"), deck);
  }
}

// A deck file name that reaches a device that never ends or a fifo whose writer never stops is
// answered at once as a file that is no deck file, and the dialogue goes on.
TEST(TerminalViewer, AnswersADeviceOrAFifoAtOnce) {
  TempFolder folder;
  TempFolder plain_folder;
  testing::HeldFifo held(folder.file("held"));
  testing::HeldFifo plain_held(plain_folder.file("held"));
  const std::string another = "Do You Wish to Enter Another File Name? (Y or N) :";
  PtyProgram program("tkdkview", folder.path());
  TypedDialogue dialogue =
      type_dialogue(program, "tkdkview", plain_folder.path(),
                    {{"Please Enter Your Deck File Name: ", "/dev/zero"},
                     {"/DEV/ZERO Is Not a DeckFile for Talvek!\n\n" + another, "y"},
                     {"Please Enter Your Deck File Name: ", "held"},
                     {"HELD Is Not a DeckFile for Talvek!\n\n" + another, "n"}});
  EXPECT_EQ(program.wait_exit(), 0);
  EXPECT_EQ(dialogue.plain.status, 0);
  EXPECT_EQ(program.output(), dialogue.expected);
}

}  // namespace
}  // namespace tk
