// The Windows programs at a real console: each runs under Wine in a tmux window, which gives it
// a console of the window's size on a terminal; keys are typed with send-keys, and what it shows
// is compared, row for row, with what the Linux programs show for the same answers. Each program
// runs under tk_console_check.exe, which reports the console's modes and code pages before and
// after it and its exit status.
//
// TK_WINDOWS_BUILD names the Windows build folder (scripts/windows.sh sets it); without it, or
// without tmux or wine, the tests are skipped.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/run_program.h"
#include "tests/tmux_window.h"

namespace tk {
namespace {

using testing::command_exists;
using testing::key;
using testing::Keys;
using testing::run_program;
using testing::shell_quoted;
using testing::TempFolder;
using testing::typed;

// A Wine that has to start its server first takes a few seconds before the first screen, and
// on a loaded machine a run of the first tests in a new Wine prefix took nine seconds a program.
constexpr auto kPatience = std::chrono::seconds(30);
constexpr int kRows = 25;
// The width of the screen, and of an answer's rows on a wider one: the programs end those rows
// themselves. The lines longer than that in these tests are answers.
constexpr std::size_t kColumns = 80;

constexpr const char* kNumberPrompt = "Enter Number: ";
constexpr const char* kNamePrompt = "Enter the Name of the DeckFile You Wish to Create: ? ";
constexpr const char* kDeckPrompt = "Please Enter Your Deck File Name: ";
constexpr const char* kBreak = "*Break*";
constexpr const char* kKeyWait = "Hit any key to return to system\n";

// The 25 rows a screen shows after `transcript` has been written to it since its last clear: a
// line longer than 80 columns continues on the next row, and blanks at the ends of rows are
// dropped.
std::vector<std::string> screen_rows(std::string_view transcript) {
  transcript.remove_prefix(transcript.rfind('\f') + 1);
  std::vector<std::string> rows;
  std::size_t at = 0;
  for (;;) {
    std::size_t end = transcript.find('\n', at);
    std::string_view line = transcript.substr(at, end == std::string_view::npos ? end : end - at);
    do {
      rows.emplace_back(line.substr(0, kColumns));
      line.remove_prefix(std::min(line.size(), kColumns));
    } while (!line.empty());
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  if (rows.size() > kRows) rows.erase(rows.begin(), rows.end() - kRows);
  rows.resize(kRows);
  for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
  return rows;
}

// Wine's console knows Home as the xterm's ESC [ H, but not as the ESC [ 1 ~ that tmux sends for
// the Home key; the test types the xterm's bytes.
const Keys kHome = typed("\x1b[H");

// One Windows program in a tmux window of its own, in `folder`.
class WineWindow {
 public:
  WineWindow(const std::string& windows_build, const std::string& program,
             const std::string& folder, int columns)
      : folder_(folder), window_(folder, command(windows_build, program), columns, kRows) {
    EXPECT_TRUE(window_.started()) << window_.start_output();
  }

  void send(const std::vector<Keys>& keys) { window_.send(keys); }

  // Waits until the window shows `expected`; false, with the difference reported, after a while.
  bool wait_screen(const std::vector<std::string>& expected) {
    return window_.wait_screen(expected, kPatience);
  }

  // What tk_console_check.exe reported once the program ended; empty when it did not end.
  std::string report() {
    std::string path = folder_ + "/console-report";
    std::string text;
    if (testing::wait_until(
            [&] {
              if (access(path.c_str(), F_OK) != 0) return false;
              text = testing::read_file(path);
              return text.find("status") != std::string::npos && text.back() == '\n';
            },
            kPatience)) {
      return text;
    }
    ADD_FAILURE() << "the program did not end";
    return {};
  }

 private:
  static std::string command(const std::string& windows_build, const std::string& program) {
    std::string prefix = windows_build + "/wine";
    if (const char* set = std::getenv("WINEPREFIX")) prefix = set;
    // Wine takes a path of the Linux file system on its drive Z:.
    return "env WINEPREFIX=" + shell_quoted(prefix) + " WINEDEBUG=-all wine " +
           shell_quoted(windows_build + "/tests/tk_console_check.exe") + " console-report " +
           shell_quoted("Z:" + windows_build + "/bin/" + program + ".exe") + "; sleep 600";
  }

  std::string folder_;
  testing::TmuxWindow window_;
};

// The console's state before the program and after it, from the report; and the exit status.
struct Report {
  std::string before;
  std::string after;
  int status = -1;
};

Report read_report(const std::string& text) {
  Report report;
  auto line_after = [&](const std::string& label) {
    std::size_t at = text.find(label);
    if (at == std::string::npos) return std::string();
    at += label.size();
    return text.substr(at, text.find('\n', at) - at);
  };
  report.before = line_after("before: ");
  report.after = line_after("after: ");
  std::string status = line_after("status ");
  if (!status.empty()) report.status = std::stoi(status);
  return report;
}

// One step of a dialogue: the text that the screen must show (the whole screen up to its next
// place in the expected screen) before the keys are typed. Wine's console takes Ctrl-C from the
// terminal's interrupt, apart from the keys typed before it, so a step waits for those keys to be
// shown before Ctrl-C is typed.
struct Question {
  std::string prompt;
  std::vector<Keys> keys;
};

struct ConsoleCase {
  const char* name;
  const char* program;
  std::vector<Question> questions;
  // The answers the program should have taken, as plain input to the Linux program; its screen
  // is the one the window must show at the end.
  std::string plain_input;
  // For a break: the answer as it stands on the screen when Ctrl-C comes; it goes between the
  // prompt of the last question and "*Break*".
  std::string broken_answer;
  int status;
  // The files the program must have left as the Linux program does.
  std::vector<std::string> files;
  // Both folders hold the deck file of seed 1, GAME1.DEK, before the program starts.
  bool deck_first = false;
  // The console's width; the programs end their rows at 80 columns on a wider one too.
  int columns = kColumns;
};

TEST(WineConsole, EditsAnswersAsTheLinuxTerminalDoes) {
  const char* windows_build = std::getenv("TK_WINDOWS_BUILD");
  if (windows_build == nullptr || *windows_build == '\0') {
    GTEST_SKIP() << "TK_WINDOWS_BUILD names no Windows build folder (scripts/windows.sh sets "
                    "it); the console tests under Wine are skipped";
  }
  if (!command_exists("tmux") || !command_exists("wine")) {
    GTEST_SKIP() << "tmux or wine is not installed; the console tests under Wine are skipped";
  }
  const std::string x255(255, 'x');
  const std::string long_name = "TALVEK" + std::string(60, 'x') + ".DEK";
  const ConsoleCase cases[] = {
      {"two Backspaces",
       "tkdkgen",
       {{kNumberPrompt, {typed("1"), key("Enter")}},
        {kNamePrompt,
         {typed("GAMEXY"), key("BSpace"), key("BSpace"), typed("1.DEK"), key("Enter")}}},
       "1\nGAME1.DEK\n",
       "",
       0,
       {"GAME1.DEK"}},
      {"Left, Home and Delete",
       "tkdkgen",
       {{kNumberPrompt, {typed("7"), key("Enter")}},
        {kNamePrompt,
         {typed("XGAM1.DEK"), key("Left"), key("Left"), key("Left"), key("Left"), key("Left"),
          typed("E"), kHome, key("DC"), key("Enter")}}},
       "7\nGAME1.DEK\n",
       "",
       0,
       {"GAME1.DEK"}},
      {"Tab to the next multiple of 8",
       "tkdkview",
       {{kDeckPrompt, {typed("a"), key("Tab"), typed("b"), key("Enter")}},
        {"(Y or N): ", {typed("y"), key("Enter")}}},
       "a       b\ny\n",
       "",
       0,
       {}},
      {"Ctrl-C at a question",
       "tkdkgen",
       {{kNumberPrompt, {typed("12")}}, {"12", {key("C-c")}}, {kKeyWait, {typed("k")}}},
       "",
       "12",
       1,
       {}},
      {"Ctrl-C during the key wait",
       "tkdkgen",
       {{kNumberPrompt, {key("C-c")}}, {kKeyWait, {key("C-c")}}},
       "",
       "",
       1,
       {}},
      // Wine's console plays the beep as a sound, which the terminal never hears; the character
      // refused shows in the rows.
      {"the 256th character, then Ctrl-C",
       "tkdkgen",
       {{kNumberPrompt, {typed("1"), key("Enter")}},
        {kNamePrompt, {typed(x255), typed("y")}},
        {x255, {key("C-c")}},
        {kKeyWait, {typed("k")}}},
       "1\n",
       x255,
       1,
       {}},
      // A Windows console is 120 columns wide unless set otherwise.
      {"a long name at a console of 120 columns",
       "tkdkgen",
       {{kNumberPrompt, {typed("1"), key("Enter")}},
        {kNamePrompt, {typed(long_name), key("Enter")}}},
       "1\n" + long_name + "\n",
       "",
       0,
       {long_name},
       false,
       120},
      {"the viewer: Backspace and a function key",
       "tkdkview",
       {{kDeckPrompt, {typed("GAME1.DEKK"), key("BSpace"), key("Enter")}},
        {"(Both): ", {typed("s"), key("Enter")}},
        {"to View: ", {typed("a36"), key("F5"), typed("h"), key("Enter")}},
        {"to Exit: ", {key("Enter")}}},
       "GAME1.DEK\ns\na36h\n\n",
       "",
       0,
       {"GAME1.DEK"},
       true},
      // Wine's cmd.exe makes the copies; what it writes is cleared from the screen, as what the
      // suite's own interpreter writes on Linux is.
      {"the deleter: Tab, and a card deleted",
       "tkdkdel",
       {{kDeckPrompt, {typed("GAME1.DEK"), key("Enter")}},
        {"or Q to Quit: ", {key("Tab"), typed("201"), key("Enter")}},
        {"(Y or N): ", {typed("y"), key("Enter")}},
        {"or Q to Quit: ", {typed("q"), key("Enter")}}},
       "GAME1.DEK\n        201\ny\nq\n",
       "",
       0,
       {"GAME1.DEK", "cardnum.del", "zolddeck.bak"},
       true},
  };
  for (const ConsoleCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder plain_folder;
    TempFolder folder;
    if (c.deck_first) {
      for (const TempFolder* each : {&plain_folder, &folder}) {
        ASSERT_EQ(run_program("tkdkgen", each->path(), "1\nGAME1.DEK\n").status, 0);
      }
    }
    testing::RunOptions no_comspec;
    no_comspec.unset = {"COMSPEC"};
    testing::RunResult plain =
        run_program(c.program, plain_folder.path(), c.plain_input, no_comspec);
    ASSERT_EQ(plain.status, c.status) << plain.output;
    std::string expected = plain.output;
    if (c.status == 1) {
      // The broken answer stays on the screen before "*Break*".
      std::size_t at = expected.find(kBreak);
      ASSERT_NE(at, std::string::npos);
      expected.insert(at, c.broken_answer);
    }

    WineWindow window(windows_build, c.program, folder.path(), c.columns);
    std::size_t from = 0;
    for (const Question& question : c.questions) {
      std::size_t at = expected.find(question.prompt, from);
      ASSERT_NE(at, std::string::npos) << question.prompt;
      from = at + question.prompt.size();
      ASSERT_TRUE(window.wait_screen(screen_rows(expected.substr(0, from))));
      window.send(question.keys);
    }
    window.wait_screen(screen_rows(expected));
    Report report = read_report(window.report());
    EXPECT_EQ(report.status, c.status);
    EXPECT_FALSE(report.before.empty());
    EXPECT_EQ(report.after, report.before);
    for (const std::string& file : c.files) {
      EXPECT_EQ(folder.read(file), plain_folder.read(file)) << file;
    }
  }
}

}  // namespace
}  // namespace tk
