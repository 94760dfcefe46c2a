// The plain console on pipes and descriptors: one answer per line and not a byte beyond it, so
// that programs run in a row share one input; the held output, a screen that is gone, TERM, and
// the settling of the process at its start.

#include "common/console/plain_console.h"
#include "common/console/system_console.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/run_program.h"

namespace tk {
namespace {

// Both ends of a pipe, closed when the test is done with them.
class Pipe {
 public:
  Pipe() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe2: " << std::strerror(errno);
    read_fd = fds[0];
    write_fd = fds[1];
  }
  ~Pipe() {
    close_read();
    close_write();
  }
  void close_read() {
    if (read_fd >= 0) ::close(read_fd);
    read_fd = -1;
  }
  void close_write() {
    if (write_fd >= 0) ::close(write_fd);
    write_fd = -1;
  }
  void put(const std::string& bytes) {
    ASSERT_EQ(::write(write_fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  int read_fd = -1;
  int write_fd = -1;
};

// Everything a descriptor still holds, up to its end (or, when it does not block, up to what
// is there now).
std::string drain(int fd) {
  std::string bytes;
  char buffer[4096];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

// The plain console on two descriptors that the test keeps open.
std::unique_ptr<ConsoleIo> plain_console(int input_fd, int output_fd) {
  return make_plain_console_io(platform::borrowed_file(input_fd),
                               platform::borrowed_file(output_fd));
}

struct ReadCase {
  const char* name;
  std::string input;
  // The answers read in turn; after them the rest of the input must still be unread.
  std::vector<std::string> answers;
  std::string unread;
};

TEST(PlainConsoleIo, ReadsOneAnswerPerLineAndNothingBeyondIt) {
  const std::string x255(255, 'x');
  const std::vector<ReadCase> cases = {
      {"no input", "", {}, ""},
      {"one line, rest left", "first\nsecond\nthird", {"first"}, "second\nthird"},
      {"every line", "a\nb\n", {"a", "b"}, ""},
      {"empty lines", "\n\nz\n", {"", ""}, "z\n"},
      {"CR LF", "one\r\ntwo\r\nrest", {"one", "two"}, "rest"},
      {"CR alone kept", "a\rb\n", {"a\rb"}, ""},
      {"only the CR before the LF", "a\r\r\n", {"a\r"}, ""},
      {"last line without LF", "a\nlast", {"a", "last"}, ""},
      {"last line without LF, its CR dropped", "a\nlast\r", {"a", "last"}, ""},
      {"a lone CR as the last line", "\r", {""}, ""},
      {"CR as byte 256 of the last line", x255 + "\r", {x255}, ""},
      {"300 bytes cut, rest of line dropped",
       std::string(300, 'x') + "\ntail\nmore",
       {x255, "tail"},
       "more"},
      {"255 bytes and CR LF", x255 + "\r\n", {x255}, ""},
      {"256 bytes and CR LF", x255 + "y\r\n", {x255}, ""},
      {"CR as byte 256", x255 + "\r\r\nz", {x255}, "z"},
      {"long last line without LF", x255 + "abc", {x255}, ""},
      {"bytes as they are",
       std::string("\t \0\xe9|\x1b\n", 7),
       {std::string("\t \0\xe9|\x1b", 6)},
       ""},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    Pipe input;
    input.put(c.input);
    input.close_write();
    auto io = plain_console(input.read_fd, STDOUT_FILENO);
    std::vector<std::string> answers;
    for (std::size_t i = 0; i < c.answers.size(); ++i) {
      std::string answer;
      if (io->read_answer(0, answer) != AnswerStatus::kAnswer) break;
      answers.push_back(answer);
    }
    EXPECT_EQ(answers, c.answers);
    EXPECT_EQ(drain(input.read_fd), c.unread);
    // The input is now at its end: the next question finds no answer.
    std::string answer = "left over";
    EXPECT_EQ(io->read_answer(0, answer), AnswerStatus::kEndOfInput);
    EXPECT_EQ(answer, "");
  }
}

TEST(PlainConsoleIo, EchoesAnswersAndDoesNotWaitForAKey) {
  Pipe input;
  input.put("k\n");
  auto io = plain_console(input.read_fd, STDOUT_FILENO);
  EXPECT_TRUE(io->echo_answers());
  // The write end stays open: a wait that read a key would block here.
  io->wait_key();
  std::string answer;
  EXPECT_EQ(io->read_answer(0, answer), AnswerStatus::kAnswer);
  EXPECT_EQ(answer, "k");
}

TEST(PlainConsoleIo, HoldsOutputUntilFlushQuestionOrEnd) {
  Pipe input;
  Pipe screen;
  ASSERT_EQ(::fcntl(screen.read_fd, F_SETFL, O_NONBLOCK), 0);
  input.put("answer\n");
  input.close_write();
  std::string seen;
  {
    auto io = plain_console(input.read_fd, screen.write_fd);
    io->write("held ");
    seen += "[" + drain(screen.read_fd) + "]";
    io->flush();
    seen += "[" + drain(screen.read_fd) + "]";
    io->write("Prompt: ");
    std::string answer;
    io->read_answer(8, answer);  // a question shows its prompt before it waits
    seen += "[" + drain(screen.read_fd) + "]";
    io->write("last");
  }
  seen += "[" + drain(screen.read_fd) + "]";
  EXPECT_EQ(seen, "[][held ][Prompt: ][last]");
}

TEST(PlainConsoleIo, WritesLongOutputWhole) {
  tk::testing::TempFolder folder;
  std::string path = folder.file("screen");
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  std::string expected;
  {
    auto io = plain_console(STDIN_FILENO, fd);
    for (int i = 0; i < 30000; ++i) {
      std::string line = "line " + std::to_string(i) + "\n";
      io->write(line);
      expected += line;
    }
  }
  ::close(fd);
  EXPECT_EQ(folder.read("screen"), expected);
}

TEST(PlainConsoleIo, LosesOutputToAClosedScreenAndGoesOn) {
  struct sigaction ignore {};
  struct sigaction previous {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &previous), 0);
  Pipe input;
  Pipe screen;
  screen.close_read();
  input.put("next\n");
  {
    auto io = plain_console(input.read_fd, screen.write_fd);
    io->write("nobody reads this");
    io->flush();
    io->write("nor this");
    std::string answer;
    EXPECT_EQ(io->read_answer(0, answer), AnswerStatus::kAnswer);
    EXPECT_EQ(answer, "next");
    io->write("nor this, at the end");
  }
  ::sigaction(SIGPIPE, &previous, nullptr);
}

TEST(PlainConsoleIo, WaitsOnNonBlockingDescriptors) {
  Pipe input;
  Pipe screen;
  ASSERT_EQ(::fcntl(input.read_fd, F_SETFL, O_NONBLOCK), 0);
  ASSERT_EQ(::fcntl(screen.write_fd, F_SETFL, O_NONBLOCK), 0);
  // The answer comes after the question has begun to wait for it.
  std::thread typist([&input] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    input.put("late\n");
    input.close_write();
  });
  std::string shown;
  std::thread screen_reader([&screen, &shown] { shown = drain(screen.read_fd); });
  std::string expected;
  {
    auto io = plain_console(input.read_fd, screen.write_fd);
    std::string answer;
    EXPECT_EQ(io->read_answer(0, answer), AnswerStatus::kAnswer);
    EXPECT_EQ(answer, "late");
    // More than a pipe holds, so the writes find it full.
    for (int i = 0; i < 20000; ++i) {
      std::string line = "line " + std::to_string(i) + "\n";
      io->write(line);
      expected += line;
    }
  }
  screen.close_write();
  typist.join();
  screen_reader.join();
  EXPECT_EQ(shown, expected);
}

// Restores an environment variable as it was when the test began.
class SavedVariable {
 public:
  explicit SavedVariable(const char* name) : name_(name) {
    const char* value = std::getenv(name);
    if (value != nullptr) saved_ = value;
  }
  ~SavedVariable() {
    if (saved_) {
      ::setenv(name_, saved_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

TEST(PlainConsoleIo, ScreenIsATerminalOnlyWithAUsableTerm) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) GTEST_SKIP() << "no pseudo-terminal: " << std::strerror(errno);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(terminal, 0);
  Pipe pipe;
  SavedVariable saved("TERM");
  struct Case {
    const char* term;  // nullptr: TERM unset
    bool on_terminal;
    bool on_pipe;
  };
  const Case cases[] = {
      {"xterm", true, false}, {"linux", true, false},  {"dumb", false, false},
      {"", false, false},     {nullptr, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term ? c.term : "(unset)");
    if (c.term) {
      ::setenv("TERM", c.term, 1);
    } else {
      ::unsetenv("TERM");
    }
    EXPECT_EQ(plain_console(STDIN_FILENO, terminal)->screen_is_terminal(), c.on_terminal);
    EXPECT_EQ(plain_console(STDIN_FILENO, pipe.write_fd)->screen_is_terminal(), c.on_pipe);
  }
  ::close(terminal);
  ::close(master);
}

// A screen that is a terminal shows texts made safe, by the locale's codeset, whatever TERM
// says; a pipe gets the bytes as they are. The program's own locale stays "C".
TEST(PlainConsoleIo, ShowsTextsSafelyOnATerminal) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0) GTEST_SKIP() << "no pseudo-terminal: " << std::strerror(errno);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(terminal, 0);
  Pipe pipe;
  SavedVariable saved_all("LC_ALL");
  SavedVariable saved_term("TERM");
  ::setenv("TERM", "dumb", 1);
  struct Case {
    const char* locale;
    ScreenKind on_terminal;
  };
  const Case cases[] = {
      {"C.UTF-8", ScreenKind::kUtf8Terminal},
      {"C", ScreenKind::kTerminal},
      {"POSIX", ScreenKind::kTerminal},
      {"no_such_locale.UTF-8", ScreenKind::kTerminal},  // not installed: the C locale
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    ::setenv("LC_ALL", c.locale, 1);
    EXPECT_EQ(plain_console(STDIN_FILENO, terminal)->screen_kind(), c.on_terminal);
    EXPECT_EQ(plain_console(STDIN_FILENO, pipe.write_fd)->screen_kind(), ScreenKind::kNotTerminal);
    EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
  }
  ::close(terminal);
  ::close(master);
}

// What a child process finds after closing its standard descriptors and preparing itself.
std::string describe_prepared_child(const std::string& folder) {
  struct stat null_device {};
  ::stat("/dev/null", &null_device);
  std::string report;
  for (int fd = 0; fd <= 2; ++fd) {
    struct stat st {};
    bool on_null =
        ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == null_device.st_rdev;
    int flags = ::fcntl(fd, F_GETFL);
    bool read_write = flags >= 0 && (flags & O_ACCMODE) == O_RDWR;
    report += "fd " + std::to_string(fd) + (on_null ? " /dev/null" : " other") +
              (read_write ? " read-write\n" : " not read-write\n");
  }
  for (int signal_number : {SIGPIPE, SIGXFSZ}) {
    struct sigaction action {};
    ::sigaction(signal_number, nullptr, &action);
    report += std::string(signal_number == SIGPIPE ? "SIGPIPE" : "SIGXFSZ") +
              (action.sa_handler == SIG_IGN ? " ignored\n" : " not ignored\n");
  }
  // Past a file size limit a write fails instead of ending the process.
  struct rlimit limit {
    10, 10
  };
  ::setrlimit(RLIMIT_FSIZE, &limit);
  std::string path = folder + "/limited";
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ssize_t first = ::write(fd, "0123456789ab", 12);
  ssize_t second = ::write(fd, "cd", 2);
  report += "writes " + std::to_string(first) + " " + std::to_string(second) +
            (second < 0 && errno == EFBIG ? " EFBIG\n" : " other\n");
  return report;
}

TEST(PrepareProcess, ReopensClosedStandardDescriptorsAndIgnoresWriteSignals) {
  struct Case {
    std::vector<int> closed;  // the others are left on a file opened for writing only
    std::string descriptors;
  };
  const std::vector<Case> cases = {
      {{0, 1, 2},
       "fd 0 /dev/null read-write\n"
       "fd 1 /dev/null read-write\n"
       "fd 2 /dev/null read-write\n"},
      {{1},
       "fd 0 other not read-write\n"
       "fd 1 /dev/null read-write\n"
       "fd 2 other not read-write\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.descriptors);
    tk::testing::TempFolder folder;
    Pipe report;
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(report.read_fd);
      ::signal(SIGPIPE, SIG_DFL);
      ::signal(SIGXFSZ, SIG_DFL);
      int other = ::open((folder.path() + "/other").c_str(), O_WRONLY | O_CREAT, 0600);
      for (int fd = 0; fd <= 2; ++fd) ::dup2(other, fd);
      ::close(other);
      for (int fd : c.closed) ::close(fd);
      prepare_process();
      std::string text = describe_prepared_child(folder.path());
      ssize_t written = ::write(report.write_fd, text.data(), text.size());
      ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    report.close_write();
    std::string text = drain(report.read_fd);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(text, c.descriptors +
                        "SIGPIPE ignored\n"
                        "SIGXFSZ ignored\n"
                        "writes 10 -1 EFBIG\n");
  }
}

// Programs run one after another on one piped input each take their own answers, and leave the
// rest for whatever reads next.
TEST(PlainConsoleIo, ProgramsInARowShareOneInput) {
  using tk::testing::run_program;
  tk::testing::TempFolder together;
  tk::testing::TempFolder first;
  tk::testing::TempFolder second;
  together.write("input", "1\r\nA.DEK\n2\nB.DEK\nleft for the next reader\n");
  std::string program = tk::testing::program_path("tkdkgen");
  std::string command = "cd '" + together.path() + "' && cat input | ('" + program +
                        "'; echo \"status $?\"; '" + program +
                        "'; echo \"status $?\"; cat) > screen 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  tk::testing::RunResult one = run_program("tkdkgen", first.path(), "1\r\nA.DEK\n");
  tk::testing::RunResult two = run_program("tkdkgen", second.path(), "2\nB.DEK\n");
  EXPECT_EQ(one.status, 0);
  EXPECT_EQ(two.status, 0);
  EXPECT_EQ(together.read("screen"),
            one.output + "status 0\n" + two.output + "status 0\nleft for the next reader\n");
  EXPECT_EQ(together.read("A.DEK"), first.read("A.DEK"));
  EXPECT_EQ(together.read("B.DEK"), second.read("B.DEK"));
}

}  // namespace
}  // namespace tk
