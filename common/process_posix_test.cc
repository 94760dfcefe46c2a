// The command interpreter on POSIX, played by shell scripts: where it is found, the text it is
// given whole with no input and no inherited files, how it ended, a text too long and a failed
// start.

#include "common/process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/console/console.h"
#include "common/error.h"
#include "tests/fake_console_io.h"
#include "tests/run_program.h"

namespace tk {
namespace {

using testing::TempFolder;

// The assertion returns only from this helper, so a failed chmod marks the test as failed but the
// caller goes on. chmod ignores the umask, so the mode is exactly 0755.
void make_executable(const TempFolder& folder, const std::string& name, const std::string& text) {
  folder.write(name, text);
  ASSERT_EQ(chmod(folder.file(name).c_str(), 0755), 0);
}

// readlink writes no terminating null, so the string is built from the returned length. A failure
// (-1) gives an empty string, and a target longer than the buffer would be cut silently.
std::string link_of(const std::string& path) {
  char buffer[4096];
  ssize_t length = readlink(path.c_str(), buffer, sizeof buffer);
  return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

// Where the interpreter is looked for, in the three layouts a program can be found in.
enum class Layout { kBeside, kInstalled, kNone };

TEST(FindCommandInterpreter, TakesTheFirstComspecEntryElseTkcmdNearTheProgram) {
  struct Case {
    std::vector<std::string> environment;
    Layout layout;
    std::string expected;  // "@beside" and "@installed" stand for the paths in the temp folder
  };
  // The name must match exactly, case included, and the value runs from the first '=' to the end,
  // so "COMSPEC=a=b c" gives "a=b c". An empty value still counts as found, while a bare "COMSPEC"
  // does not. The last row has no tkcmd anywhere and still expects the path beside the program,
  // which is the answer when nothing is found.
  const std::vector<Case> cases = {
      {{"PATH=/bin", "COMSPEC=/x/first", "COMSPEC=/y/second"}, Layout::kBeside, "/x/first"},
      {{"COMSPEC=relative/sh"}, Layout::kBeside, "relative/sh"},
      {{"COMSPEC="}, Layout::kBeside, ""},
      {{"COMSPEC=a=b c"}, Layout::kNone, "a=b c"},
      {{"comspec=/x", "COMSPECX=/y", "XCOMSPEC=/z", "COMSPEC"}, Layout::kBeside, "@beside"},
      {{}, Layout::kBeside, "@beside"},
      {{}, Layout::kInstalled, "@installed"},
      {{"ComSpec=/x"}, Layout::kNone, "@beside"},
  };
  for (const Case& c : cases) {
    // A new folder for each case keeps one layout's files from being found in the next.
    TempFolder folder;
    ASSERT_EQ(mkdir(folder.file("bin").c_str(), 0755), 0);
    make_executable(folder, "bin/tkdkdel", "");
    if (c.layout == Layout::kBeside) make_executable(folder, "bin/tkcmd", "");
    if (c.layout == Layout::kInstalled) {
      ASSERT_EQ(mkdir(folder.file("libexec").c_str(), 0755), 0);
      ASSERT_EQ(mkdir(folder.file("libexec/talvek").c_str(), 0755), 0);
      make_executable(folder, "libexec/talvek/tkcmd", "");
      // A tkcmd beside the program that cannot be run does not count.
      folder.write("bin/tkcmd", "");
    }
    std::string expected = c.expected;
    if (expected == "@beside") expected = folder.file("bin/tkcmd");
    // Paths are compared as text, so the ".." has to stay unresolved here.
    if (expected == "@installed") expected = folder.file("bin/../libexec/talvek/tkcmd");

    // The pointers borrow from the strings in `c.environment`, which outlive the call. The null at
    // the end marks the end of the list, as in environ.
    std::vector<const char*> environment;
    for (const std::string& entry : c.environment) environment.push_back(entry.c_str());
    environment.push_back(nullptr);
    EXPECT_EQ(find_command_interpreter(environment.data(), folder.file("bin/tkdkdel")), expected)
        << "first entry: " << (c.environment.empty() ? "(none)" : c.environment.front());
  }
}

TEST(RunInterpreter, GivesTheTextWholeWithNoInputAndNoInheritedFiles) {
  TempFolder folder;
  // A descriptor opened without close-on-exec, as a careless library might leave one.
  int leaked = open(folder.path().c_str(), O_RDONLY);
  // Descriptors 0 to 2 are the standard streams, which the script has open anyway, so a leak could
  // not be told apart there.
  ASSERT_GE(leaked, 3);
  // The shells keep their script on a descriptor of 10 or more, so a low one is unambiguous.
  ASSERT_LT(leaked, 10);
  std::string fd = std::to_string(leaked);
  // The output link is read before the braces, because inside them descriptor 1 is already the
  // report file. `$$` stays the script's own process id even within `$(...)`, so the links
  // describe the interpreter and not readlink or cat.
  make_executable(folder, "recorder",
                  "#!/bin/sh\n"
                  "output=$(readlink /proc/$$/fd/1)\n"
                  "{\n"
                  "  echo \"$#\"\n"
                  "  for argument in \"$@\"; do echo \"[$argument]\"; done\n"
                  "  echo \"input: $(readlink /proc/$$/fd/0) $(cat | wc -c)\"\n"
                  "  echo \"output: $output\"\n"
                  "  if [ -e /proc/$$/fd/" +
                      fd +
                      " ]; then echo leaked; else echo closed; fi\n"
                      "} >\"" +
                      folder.file("report") + "\"\n");

  // "copy " is 5 characters, so the text built from this is exactly kMaxCommandText long, the
  // longest that must still be run.
  const std::string limit(kMaxCommandText - 5, 'x');
  const std::vector<std::string> texts = {
      "copy mydeck.dek zolddeck.bak",
      "copy \"my deck\" zolddeck.bak",
      "  blanks around  ",
      "a;b | c $(touch hit) `x` *",
      "copy " + limit,
      "",
  };
  for (const std::string& text : texts) {
    CommandOutcome outcome = run_interpreter(folder.file("recorder"), text);
    EXPECT_TRUE(outcome.succeeded()) << text;
    // Two arguments are expected, "/C" and the unchanged text, even when the text is empty.
    // Standard output must lead where this test's own does, so that link is read here for
    // comparison.
    EXPECT_EQ(folder.read("report"), "2\n[/C]\n[" + text + "]\ninput: /dev/null 0\noutput: " +
                                         link_of("/proc/self/fd/1") + "\nclosed\n")
        << text;
  }
  EXPECT_FALSE(folder.exists("hit"));
  close(leaked);
}

TEST(RunInterpreter, ReportsHowTheInterpreterEnded) {
  struct Case {
    std::string body;
    // `status` holds the exit code, or the signal number when `killed` is true: "exit 70" gives
    // {false, 70} and "kill -9 $$" gives {true, 9}.
    CommandOutcome expected;
    // Not compared for "exit 0", since a success has no failure code.
    int failure_code;
  };
  // Exit codes 70, 53 and 61 each have an error of their own; the other failures here, signals
  // included, become kDeviceIoError.
  const std::vector<Case> cases = {
      {"exit 0", {false, 0}, kDeviceIoError},    {"exit 70", {false, 70}, kPermissionDenied},
      {"exit 53", {false, 53}, kFileNotFound},   {"exit 61", {false, 61}, kDiskFull},
      {"exit 3", {false, 3}, kDeviceIoError},    {"exit 255", {false, 255}, kDeviceIoError},
      {"kill -9 $$", {true, 9}, kDeviceIoError}, {"kill -TERM $$", {true, 15}, kDeviceIoError},
  };
  TempFolder folder;
  for (const Case& c : cases) {
    make_executable(folder, "interpreter", "#!/bin/sh\n" + c.body + "\n");
    CommandOutcome outcome = run_interpreter(folder.file("interpreter"), "copy a b");
    EXPECT_EQ(outcome.killed, c.expected.killed) << c.body;
    EXPECT_EQ(outcome.status, c.expected.status) << c.body;
    EXPECT_EQ(outcome.succeeded(), c.body == "exit 0") << c.body;
    if (!outcome.succeeded()) {
      EXPECT_EQ(command_failure_code(outcome), c.failure_code) << c.body;
    }
  }
}

TEST(RunInterpreter, StartsNothingForALongTextAndFailsToStartWithFive) {
  TempFolder folder;
  // The script leaves the file "started" behind, which shows whether a refused text reached the
  // interpreter after all.
  make_executable(folder, "marker", "#!/bin/sh\ntouch \"" + folder.file("started") + "\"\n");
  folder.write("not-executable", "#!/bin/sh\n");
  make_executable(folder, "no-interpreter-line", "touch started\n");
  ASSERT_EQ(mkdir(folder.file("folder").c_str(), 0755), 0);
  struct Case {
    std::string program;
    std::string text;
  };
  // The explicit length 8 keeps the null and the "b" after it; without it the string would end at
  // "copy a". The first row is one character over the limit.
  const std::vector<Case> cases = {
      {folder.file("marker"), std::string(kMaxCommandText + 1, 'x')},
      {folder.file("marker"), std::string("copy a\0b", 8)},
      {"", "copy a b"},
      {folder.file("missing"), "copy a b"},
      {folder.file("not-executable"), "copy a b"},
      {folder.file("no-interpreter-line"), "copy a b"},
      {folder.file("folder"), "copy a b"},
      // No search along PATH: a bare name is a file in the current folder.
      {"sh", "copy a b"},
  };
  for (const Case& c : cases) {
    try {
      run_interpreter(c.program, c.text);
      // Reached only when the call returns without throwing.
      ADD_FAILURE() << "started: " << c.program << " " << c.text.size();
    } catch (const Error& e) {
      EXPECT_EQ(e.code(), kIllegalFunctionCall) << c.program << " " << c.text.size();
    }
  }
  EXPECT_FALSE(folder.exists("started"));
}

TEST(RunCommand, RunsTheComspecInterpreterAndTakesTheColumnAsZero) {
  TempFolder folder;
  // printf '%s' adds no line end, so the file holds exactly the second argument.
  make_executable(folder, "interpreter",
                  "#!/bin/sh\nprintf '%s' \"$2\" >\"" + folder.file("ran") + "\"\nexit 61\n");
  const char* earlier = std::getenv("COMSPEC");
  // Copied at once, because setenv may invalidate the pointer that getenv returned.
  std::string saved = earlier != nullptr ? earlier : "";
  ASSERT_EQ(setenv("COMSPEC", folder.file("interpreter").c_str(), 1), 0);

  testing::FakeConsoleIo io;
  Console console(io);
  // Seven characters are left on an unfinished row, so a column of 0 afterwards must come from
  // run_command.
  console.write_item(kScreen, "partial", Ending::kJoined);
  CommandOutcome outcome = run_command(console, "copy #Ztktemp.xxx mydeck.dek");
  EXPECT_EQ(console.screen_column(), 0);
  EXPECT_FALSE(outcome.killed);
  EXPECT_EQ(outcome.status, 61);
  EXPECT_EQ(folder.read("ran"), "copy #Ztktemp.xxx mydeck.dek");
  // The column is set to zero without a line end being written.
  EXPECT_EQ(io.output(), "partial");

  // A variable that was unset is removed again, not left behind as an empty one.
  if (earlier != nullptr) {
    setenv("COMSPEC", saved.c_str(), 1);
  } else {
    unsetenv("COMSPEC");
  }
}

}  // namespace
}  // namespace tk
