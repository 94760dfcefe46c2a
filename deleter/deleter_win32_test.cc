// The deleter on Windows with the system's own interpreter, cmd.exe, as COMSPEC names it: the
// same deck file, log and backup as on other systems, names that cmd would split at & ( ) ^
// quoted, names that it would expand refused, and the deleter's own files known by their
// identity on the volume.

#include <windows.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/deck/deck_file.h"
#include "deleter/deleter.h"
#include "deleter/deleter_test_runs.h"
#include "tests/run_program.h"
#include "tests/screens.h"

namespace tk::deleter {
namespace {

using namespace screens;
using tk::testing::on_screen;
using tk::testing::RunResult;
using tk::testing::stop_report;

// The system's interpreter, from this program's own environment.
std::string system_interpreter() {
  wchar_t path[MAX_PATH];
  DWORD length = GetEnvironmentVariableW(L"ComSpec", path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  return std::filesystem::path(std::wstring(path, length)).string();
}

// `transcript` with `words` in the place of what tkcmd writes for each copy.
std::string with_words(std::string transcript, const std::string& words) {
  const std::string tkcmd = "1 file copied.\n";
  for (std::size_t at = 0; (at = transcript.find(tkcmd, at)) != std::string::npos;) {
    transcript.replace(at, tkcmd.size(), words);
    at += words.size();
  }
  return transcript;
}

// The interpreter's own words are the one difference from a run with tkcmd: Wine's cmd.exe says
// nothing for a copy, Windows's cmd.exe says "        1 file(s) copied.".
void expect_cmd_transcript(const std::string& output, const std::string& with_tkcmd) {
  const std::string windows = with_words(with_tkcmd, "        1 file(s) copied.\r\n");
  EXPECT_EQ(output, output == windows ? windows : with_words(with_tkcmd, ""));
}

class DeleterWithCmd : public DeleterRun {
 protected:
  RunResult run(const std::string& input) {
    EXPECT_NE(comspec_, "");
    return run_deleter(folder_, input, comspec_);
  }
  std::string comspec_ = system_interpreter();
};

// The run of the other systems, byte for byte, with cmd.exe's own words in tkcmd's place; and
// a second run in the same folder finds none of its own files in the deck file's place.
TEST_F(DeleterWithCmd, RemovesCardsAsElsewhereAndRunsAgainInTheSameFolder) {
  RunResult first = run("mydeck.dek\na5h\ny\n250\ny\nq\n");
  expect_cmd_transcript(
      first.output,
      session(card_prompt("a5h") + found("A5H", "MYDECK.DEK", "y") + kDeleted + card_prompt("250") +
              found("250", "MYDECK.DEK", "y") + kDeleted + card_prompt("q") + closing()));
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(folder_.read("cardnum.del"), log_of("mydeck.dek", {"A5H", "250"}));
  EXPECT_EQ(folder_.read("zolddeck.bak"), deck_);
  const std::string after = without(deck_, 5, "250");
  EXPECT_EQ(folder_.read("mydeck.dek"), after);

  RunResult second = run("mydeck.dek\n201\ny\nq\n");
  expect_cmd_transcript(second.output,
                        session(card_prompt("201") + found("201", "MYDECK.DEK", "y") + kDeleted +
                                card_prompt("q") + closing()));
  EXPECT_EQ(second.status, 0);
  EXPECT_EQ(folder_.read("zolddeck.bak"), after);
  EXPECT_EQ(folder_.read("cardnum.del"), log_of("mydeck.dek", {"201"}));
  EXPECT_EQ(folder_.read("mydeck.dek"), tk::testing::without_cards(after, {"201"}));
}

// Names with the characters at which cmd.exe splits a command: the card goes, and no part of
// the name runs as a command (each part would find its batch file here and leave a mark).
TEST_F(DeleterWithCmd, NamesThatCmdWouldSplitAreQuoted) {
  for (const std::string name : {"Game&Fun.DEK", "my (old) deck^1.dek"}) {
    SCOPED_TRACE(name);
    folder_.write(name, deck_);
    for (const char* part : {"Fun.DEK.bat", "deck^1.dek.bat", "Fun.bat", "old.bat"}) {
      folder_.write(part, "echo ran>>ran.txt\r\n");
    }
    RunResult result = run(name + "\na5h\ny\nq\n");
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_FALSE(folder_.exists("ran.txt"));
    EXPECT_EQ(folder_.read(name), without(deck_, 5, ""));
    EXPECT_EQ(folder_.read("zolddeck.bak"), deck_);
    EXPECT_EQ(folder_.read("cardnum.del"), log_of(name, {"A5H"}));
  }
}

// COMSPEC is found in any letter case, as Windows finds a variable.
TEST_F(DeleterWithCmd, ComspecInAnyLetterCase) {
  for (const char* spelled : {"comspec", "ComSpec", "COMSPEC"}) {
    tk::testing::RunOptions options;
    options.environment = {std::string(spelled) + "=" + comspec_};
    RunResult result =
        tk::testing::run_program("tkdkdel", folder_.path(), "mydeck.dek\nq\n", options);
    EXPECT_EQ(result.status, 0) << spelled;
    EXPECT_EQ(folder_.read("zolddeck.bak"), deck_) << spelled;
    std::filesystem::remove(folder_.file("zolddeck.bak"));
  }
}

struct RefusedName {
  std::string name;     // as typed
  std::string link_to;  // "" for a copy of the deck file, else the file it is a second name of
  int code;
  std::string words;  // the line on standard error that says why
};

void PrintTo(const RefusedName& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.name);
}

class RefusedNamesWithCmd : public DeleterRun, public ::testing::WithParamInterface<RefusedName> {};

// Names that cmd.exe would expand (% and !) or end early ("), names too long for the command
// text with their quotes, and the deleter's own files under another name: refused after the
// deck file check, before any command runs and before any file is written.
TEST_P(RefusedNamesWithCmd, NothingRunsAndNothingIsEmptied) {
  const RefusedName& c = GetParam();
  if (c.link_to.empty()) {
    folder_.write(c.name, deck_);
  } else {
    folder_.write(c.link_to, deck_);
    std::filesystem::create_hard_link(folder_.file(c.link_to), folder_.file(c.name));
  }
  RunResult result = run_deleter(folder_, c.name + "\nq\n", system_interpreter());
  EXPECT_EQ(result.output, on_screen(opening() + name_prompt(c.name) + stop_report(c.code)));
  EXPECT_EQ(result.error_output, c.words + "\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(folder_.read(c.name), deck_);
  for (std::string_view own : {kBackupFile, kDeletionLog, kTemporaryDeckFile}) {
    std::string name(own);
    if (name != c.name && name != c.link_to) {
      EXPECT_FALSE(folder_.exists(name)) << name;
    }
  }
}

std::string holds(char character) {
  return "The deck file's name holds " + std::string(1, character) +
         ", and the command interpreter would read it as a variable; give the file a name "
         "without it.";
}

const std::string kOpenAlready = kFileAlreadyOpen.words;

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedNamesWithCmd,
    ::testing::Values(RefusedName{"100%.dek", "", 64, holds('%')},
                      RefusedName{"%PATH%.dek", "", 64, holds('%')},
                      RefusedName{"wow!.dek", "", 64, holds('!')},
                      // The command text "copy #Ztktemp.xxx " and the quoted name: 105 is one
                      // too many for 124 characters.
                      RefusedName{std::string(101, 'd') + ".dek", "", 5,
                                  "The deck file's name has 105 characters; the deleter can copy "
                                  "names of up to 104. Give the file a shorter name."},
                      RefusedName{"game.dek", "cardnum.del", 55, kOpenAlready},
                      RefusedName{"GAME.DEK", "zolddeck.bak", 55, kOpenAlready},
                      RefusedName{"ZOLDDECK.BAK", "", 55, kOpenAlready}));

// The longest name that both command texts carry with its quotes: 104 characters.
TEST_F(DeleterWithCmd, ANameOf104CharactersFitsTheCommandTexts) {
  const std::string name = std::string(100, 'd') + ".dek";
  folder_.write(name, deck_);
  RunResult result = run(name + "\na5h\ny\nq\n");
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(folder_.read(name), without(deck_, 5, ""));
  EXPECT_EQ(folder_.read("zolddeck.bak"), deck_);
}

}  // namespace
}  // namespace tk::deleter
