// The programs on a pseudo-terminal: keys typed into them, everything they write read back, and
// the terminal's settings compared after every way out.
#include "common/terminal_io.h"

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

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/run_program.h"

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
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      std::size_t found = output_.find(text, mark_);
      if (found != std::string::npos) {
        mark_ = found + text.size();
        return true;
      }
      drain(50);
    }
    ADD_FAILURE() << "no " << ::testing::PrintToString(std::string(text)) << " in "
                  << ::testing::PrintToString(output_.substr(mark_));
    return false;
  }

  // Waits until the program has put the terminal into raw mode (a question or the key wait).
  bool wait_raw() {
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      if ((settings().c_lflag & ICANON) == 0) return true;
      drain(10);
    }
    ADD_FAILURE() << "the terminal never went into raw mode";
    return false;
  }

  // The exit status, or 128 + the signal that ended the program; -1 when it does not end.
  int wait_exit() {
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      int wait_status;
      pid_t done = waitpid(pid_, &wait_status, WNOHANG);
      if (done == pid_) {
        drain(0);
        status_ = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
        return status_;
      }
      drain(20);
    }
    ADD_FAILURE() << "the program did not end";
    return -1;
  }

  // True once the program has stopped as a job.
  bool wait_stopped() {
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      int wait_status;
      if (waitpid(pid_, &wait_status, WNOHANG | WUNTRACED) == pid_ && WIFSTOPPED(wait_status)) {
        return true;
      }
      drain(20);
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
};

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
  for (const AnswersCase& c : cases) {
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

    PtyProgram program("tkdkgen", folder.path());
    for (const Answer& answer : c.answers) {
      ASSERT_TRUE(program.wait_for(answer.prompt));
      if (answer.keys.empty()) continue;  // answered by what was typed before
      ASSERT_TRUE(program.wait_raw());
      program.type(answer.keys);
    }
    EXPECT_EQ(program.wait_exit(), 0);
    EXPECT_EQ(program.output(), as_terminal_bytes(replaced(plain.output, changes)));
    EXPECT_EQ(folder.read(c.deck_name), plain_folder.read(c.deck_name));
    EXPECT_EQ(describe(program.settings()), describe(program.before()));
  }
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

// Runs tmux with `arguments` on its own server socket; gives what it wrote.
std::string run_tmux(const std::string& socket, const std::string& arguments,
                     int* status = nullptr) {
  std::string command = "env -u TMUX tmux -L " + socket + " -f /dev/null " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string out;
  char chunk[4096];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) out.append(chunk, got);
  int result = pclose(pipe);
  if (status != nullptr) *status = result;
  return out;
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
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) {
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
    std::string socket = "tk-h8-" + std::to_string(getpid()) + "-" + std::to_string(columns);
    std::string command = "'" + program_path("tkdkgen") + "; echo $? > status; sleep 60'";
    int status = 0;
    std::string started = run_tmux(socket,
                                   "new-session -d -s talvek -x " + std::to_string(columns) +
                                       " -y 25 -c " + folder.path() + " " + command,
                                   &status);
    ASSERT_EQ(status, 0) << started;
    auto capture = [&] {
      std::string shown = run_tmux(socket, "capture-pane -p -t talvek");
      std::vector<std::string> rows;
      std::size_t at = 0;
      while (at < shown.size() && rows.size() < 25) {
        std::size_t end = shown.find('\n', at);
        if (end == std::string::npos) end = shown.size();
        std::string row = shown.substr(at, end - at);
        row.erase(row.find_last_not_of(' ') + 1);
        rows.push_back(row);
        at = end + 1;
      }
      rows.resize(25);
      return rows;
    };
    auto wait_screen = [&](const std::vector<std::string>& expected) {
      std::vector<std::string> rows;
      auto deadline = std::chrono::steady_clock::now() + kPatience;
      do {
        rows = capture();
        if (rows == expected) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      } while (std::chrono::steady_clock::now() < deadline);
      EXPECT_EQ(rows, expected);
    };
    wait_screen(screen_rows(
        asked.output.substr(0, asked.output.find(kNumberPrompt) + std::strlen(kNumberPrompt))));
    run_tmux(socket, "send-keys -t talvek -l 1");
    run_tmux(socket, "send-keys -t talvek Enter");
    wait_screen(screen_rows(
        asked.output.substr(0, asked.output.find(kNamePrompt) + std::strlen(kNamePrompt))));
    run_tmux(socket, "send-keys -t talvek -l " + name);
    wait_screen(screen_rows(typed_screen));
    run_tmux(socket, "send-keys -t talvek Enter");
    wait_screen(screen_rows(done.output));
    // The last screen shows before the program has ended and its shell has written the status.
    auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!(folder.exists("status") && folder.read("status").find('\n') != std::string::npos) &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run_tmux(socket, "kill-server");
    EXPECT_EQ(folder.read("status"), "0\n");
    EXPECT_EQ(folder.read(name), plain_folder.read(name));
  }
}

struct CookedCase {
  const char* name;
  PtyOptions options;
  bool break_off;
};

// Where the suite's own editing cannot be used (TERM "dumb" or unset, standard output not a
// terminal), the terminal's own line editing reads the answers and echoes them; the program
// does not show them again, and the terminal never leaves its own mode but for the key wait.
TEST(TerminalGenerator, FallsBackToTheTerminalsOwnLineEditing) {
  TempFolder shared;
  const CookedCase cases[] = {
      {"TERM dumb", {80, "dumb", ""}, false},
      {"TERM unset", {80, nullptr, ""}, false},
      {"TERM dumb, Ctrl-C", {80, "dumb", ""}, true},
      {"output to a file", {80, "xterm", shared.file("screen")}, false},
  };
  TempFolder plain_folder;
  testing::RunResult plain = run_program("tkdkgen", plain_folder.path(), "1\nGAME1.DEK\n");
  testing::RunResult broken = run_program("tkdkgen", plain_folder.path(), "");
  for (const CookedCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    PtyProgram program("tkdkgen", folder.path(), c.options);
    bool to_file = !c.options.output_file.empty();
    if (to_file) {
      // Lines typed ahead wait in the terminal until the program reads them, one per answer.
      program.type("1\rGAME1.DEK\r");
      EXPECT_EQ(program.wait_exit(), 0);
      EXPECT_EQ(program.output(), "1\r\nGAME1.DEK\r\n");
      EXPECT_EQ(testing::read_file(c.options.output_file),
                replaced(plain.output, {{std::string(kNumberPrompt) + "1\n", kNumberPrompt},
                                        {std::string(kNamePrompt) + "GAME1.DEK\n", kNamePrompt}}));
    } else if (c.break_off) {
      ASSERT_TRUE(program.wait_for(kNumberPrompt));
      EXPECT_NE(program.settings().c_lflag & ICANON, 0u);
      program.type("\x03");
      ASSERT_TRUE(program.wait_for("Hit any key to return to system\r\n"));
      ASSERT_TRUE(program.wait_raw());
      program.type("k");
      EXPECT_EQ(program.wait_exit(), 1);
      EXPECT_EQ(
          program.output(),
          as_terminal_bytes(replaced(broken.output, {{std::string(kNumberPrompt) + kBreak,
                                                      std::string(kNumberPrompt) + "^C" + kBreak}}),
                            false));
    } else {
      for (const char* prompt : {kNumberPrompt, kNamePrompt}) {
        ASSERT_TRUE(program.wait_for(prompt));
        EXPECT_NE(program.settings().c_lflag & ICANON, 0u);
        program.type(prompt == kNumberPrompt ? "1\r" : "GAME1.DEK\r");
      }
      EXPECT_EQ(program.wait_exit(), 0);
      EXPECT_EQ(program.output(), as_terminal_bytes(plain.output, false));
    }
    EXPECT_EQ(folder.exists("GAME1.DEK"), !c.break_off);
    if (!c.break_off) {
      EXPECT_EQ(folder.read("GAME1.DEK"), plain_folder.read("GAME1.DEK"));
    }
    EXPECT_EQ(describe(program.settings()), describe(program.before()));
  }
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

}  // namespace
}  // namespace tk
