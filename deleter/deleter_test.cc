#include "deleter/deleter.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/console.h"
#include "common/deck_file.h"
#include "tests/deck_lines.h"
#include "tests/fake_console_io.h"
#include "tests/run_program.h"
#include "tests/screens.h"

namespace tk::deleter {
namespace {

using tk::testing::lines_of;
using tk::testing::program_path;
using tk::testing::RunOptions;
using tk::testing::RunResult;
using tk::testing::TempFolder;
using tk::testing::without_cards;

// ---- Screens as the deleter writes them in plain mode ----

using namespace screens;
using tk::testing::on_screen;
using tk::testing::stop_report;

std::string not_in(const std::string& key, const std::string& deck) {
  return "\n" + to_zone(key) + "  NOT in Deckfile " + std::string(10, ' ') + deck + "\n";
}

const std::string kNoCard = "\nYour Did Not Enter a Card Number!. Do You Want to Quit (Y or N): ";

// ---- Deck files ----

// The deck file without the card line of card `card` (1..162, or 0 for none) and the one at
// `position` (or "" for none).
std::string without(const std::string& deck, int card, const std::string& position) {
  std::vector<std::string> keys;
  if (card > 0) keys.push_back("A" + std::to_string(card) + "H");
  if (!position.empty()) keys.push_back(position);
  return without_cards(deck, keys);
}

void make_script(const TempFolder& folder, const std::string& name, const std::string& body) {
  folder.write(name, "#!/bin/sh\n" + body);
  ASSERT_EQ(chmod(folder.file(name).c_str(), 0755), 0);
}

// Runs the real tkdkdel; without a COMSPEC it uses the real tkcmd beside it. As root, an
// unprivileged run is bound by the files' modes, as a player's run is.
RunResult run_deleter(const TempFolder& folder, const std::string& input,
                      const std::string& comspec = "", bool unprivileged = false) {
  RunOptions options;
  options.unprivileged = unprivileged;
  if (comspec.empty()) {
    options.unset = {"COMSPEC"};
  } else {
    options.environment = {"COMSPEC=" + comspec};
  }
  return tk::testing::run_program("tkdkdel", folder.path(), input, options);
}

// A folder with mydeck.dek written by the real generator from the number 1.
class DeleterRun : public ::testing::Test {
 protected:
  void SetUp() override {
    RunResult made = tk::testing::run_program("tkdkgen", folder_.path(), "1\nmydeck.dek\n");
    ASSERT_EQ(made.status, 0) << made.output;
    deck_ = folder_.read("mydeck.dek");
    ASSERT_EQ(lines_of(deck_).size(), 170u);
  }

  // An interpreter that writes each command text to "commands" and then hands it to the real
  // tkcmd, after `before` (shell lines that may end the script) has run.
  std::string recording_interpreter(const std::string& before = "") {
    make_script(folder_, "recorder",
                "printf '%s\\n' \"$2\" >>commands\n" + before + "exec '" + program_path("tkcmd") +
                    "' \"$@\"\n");
    return folder_.file("recorder");
  }

  TempFolder folder_;
  std::string deck_;
};

TEST_F(DeleterRun, RemovesTwoCardsAndListsTheirKeys) {
  RunResult result = run_deleter(folder_, "mydeck.dek\na5h\ny\n250\ny\nq\n");

  EXPECT_EQ(result.output, session(card_prompt("a5h") + found("A5H", "MYDECK.DEK", "y") + kDeleted +
                                   card_prompt("250") + found("250", "MYDECK.DEK", "y") + kDeleted +
                                   card_prompt("q") + closing()));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(folder_.read("cardnum.del"), "Cards Removed from mydeck.dek\r\n\r\nA5H\r\n250\r\n");
  EXPECT_EQ(folder_.read("zolddeck.bak"), deck_);
  std::string after = folder_.read("mydeck.dek");
  EXPECT_EQ(after, without(deck_, 5, "250"));
  EXPECT_EQ(lines_of(after).size(), 168u);

  // Later lookups find neither card.
  tk::testing::FakeConsoleIo io;
  Console console(io);
  EXPECT_EQ(find_card_line(console, folder_.file("mydeck.dek"), "A5H"), std::nullopt);
  EXPECT_EQ(find_card_line(console, folder_.file("mydeck.dek"), "250"), std::nullopt);
  console.files.close_all_quietly();

  // The next run backs up the deck file as it is now and starts the log anew.
  RunResult again = run_deleter(folder_, "mydeck.dek\n201\ny\n201\nq\n");
  EXPECT_EQ(again.output, session(card_prompt("201") + found("201", "MYDECK.DEK", "y") + kDeleted +
                                  card_prompt("201") + not_in("201", "MYDECK.DEK") +
                                  card_prompt("q") + closing()));
  EXPECT_EQ(folder_.read("zolddeck.bak"), after);
  EXPECT_EQ(folder_.read("cardnum.del"), log_of("mydeck.dek", {"201"}));
  EXPECT_EQ(lines_of(folder_.read("mydeck.dek")).size(), 167u);
}

// Started by a parent that ignores SIGCHLD, the deleter can still wait for its interpreter.
TEST_F(DeleterRun, ParentThatIgnoresChildSignalsChangesNothing) {
  RunOptions options;
  options.unset = {"COMSPEC"};
  options.ignore_child_signal = true;
  RunResult result =
      tk::testing::run_program("tkdkdel", folder_.path(), "mydeck.dek\na5h\ny\nq\n", options);
  EXPECT_EQ(result.output, session(card_prompt("a5h") + found("A5H", "MYDECK.DEK", "y") + kDeleted +
                                   card_prompt("q") + closing()));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(folder_.read("zolddeck.bak"), deck_);
  EXPECT_EQ(folder_.read("mydeck.dek"), without(deck_, 5, ""));
  EXPECT_EQ(folder_.read("cardnum.del"), log_of("mydeck.dek", {"A5H"}));
}

// In a sticky folder that anyone may write, another user has planted zolddeck.bak as a link to
// a file of the player's: the backup refuses to write through it (70), and no file changes.
TEST_F(DeleterRun, BackupLinkPlantedInASharedFolderIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "planting a link owned by another user needs root";
  constexpr unsigned kUser = tk::testing::kUnprivilegedId;
  TempFolder base;
  ASSERT_EQ(chmod(base.path().c_str(), 0755), 0);
  ASSERT_EQ(mkdir(base.file("mine").c_str(), 0755), 0);
  base.write("mine/notes.txt", "notes\n");
  ASSERT_EQ(mkdir(base.file("shared").c_str(), 0755), 0);
  ASSERT_EQ(chmod(base.file("shared").c_str(), 01777), 0);
  base.write("shared/mydeck.dek", deck_);
  ASSERT_EQ(symlink("../mine/notes.txt", base.file("shared/zolddeck.bak").c_str()), 0);
  for (const char* name : {"mine", "mine/notes.txt", "shared/mydeck.dek"}) {
    ASSERT_EQ(lchown(base.file(name).c_str(), kUser, kUser), 0);
  }
  ASSERT_EQ(lchown(base.file("shared/zolddeck.bak").c_str(), kUser - 1, kUser - 1), 0);
  RunOptions options;
  options.unset = {"COMSPEC"};
  options.unprivileged = true;
  RunResult result =
      tk::testing::run_program("tkdkdel", base.file("shared"), "mydeck.dek\na5h\ny\nq\n", options);
  EXPECT_EQ(result.output, opening() + name_prompt("mydeck.dek") + stop_report(70));
  EXPECT_EQ(result.error_output, "Permission denied - zolddeck.bak\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(base.read("mine/notes.txt"), "notes\n");
  EXPECT_EQ(base.read("shared/mydeck.dek"), deck_);
  EXPECT_FALSE(base.exists("shared/cardnum.del"));
}

struct EntryCase {
  std::string typed;
  std::string screen;  // what follows the echo of the answer
};

void PrintTo(const EntryCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.typed);
}

class EntryScreens : public DeleterRun, public ::testing::WithParamInterface<EntryCase> {};

// Every bad entry gets its error screen and the card prompt again; nothing is written.
TEST_P(EntryScreens, WholeTranscript) {
  const EntryCase& c = GetParam();
  RunResult result = run_deleter(folder_, "mydeck.dek\n" + c.typed + "\nq\n");
  EXPECT_EQ(result.output,
            on_screen(session(card_prompt(c.typed) + c.screen + card_prompt("q") + closing())));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(folder_.read("mydeck.dek"), deck_);
  EXPECT_EQ(folder_.read("cardnum.del"), log_of("mydeck.dek", {}));
}

std::string entry_error(const std::string& shown, const std::string& message, bool range) {
  return kClear + (range ? "\n" : "") + "You Entered: " + shown + "\n\n" + message + "\n\n";
}

const std::string kE1 = "Error, Incorrect Card Number Input.";
const std::string kLongEntry = "a" + std::string(68, '1') + "h";
const std::string kE2 = "Position Number Must be Between 201 and 362.";
const std::string kE3 = "AH Card Numbers Must Begin With an A and End with a H.";
const std::string kE4 = "AH Card Numbers Must Be Between 1 and 162.";

INSTANTIATE_TEST_SUITE_P(Cases, EntryScreens,
                         ::testing::Values(EntryCase{"363", entry_error("363", kE2, true)},
                                           EntryCase{"200.5", entry_error("200.5", kE2, true)},
                                           EntryCase{"-201", entry_error("-201", kE2, true)},
                                           EntryCase{"A0H", entry_error("A0H", kE4, true)},
                                           EntryCase{"a163h", entry_error("A163H", kE4, true)},
                                           EntryCase{"AH", entry_error("AH", kE1, false)},
                                           EntryCase{"a1234h", entry_error("A1234H", kE1, false)},
                                           EntryCase{"123456", entry_error("123456", kE1, false)},
                                           EntryCase{"a5", entry_error("A5", kE3, false)},
                                           EntryCase{"B5H", entry_error("B5H", kE3, false)},
                                           EntryCase{"QUIT", entry_error("QUIT", kE3, false)},
                                           EntryCase{"0", entry_error("0", kE3, false)},
                                           EntryCase{"\"  b5h \"", entry_error("B5H", kE3, false)},
                                           // An entry too long for the rest of the line
                                           // starts on the next one, whole.
                                           EntryCase{kLongEntry,
                                                     entry_error("\n" + upper_case(kLongEntry), kE1,
                                                                 false)}));

struct QuitCase {
  std::string input;   // after the deck file name
  std::string middle;  // the transcript after the backup, up to the closing screen
};

void PrintTo(const QuitCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.input);
}

class QuitAnswers : public DeleterRun, public ::testing::WithParamInterface<QuitCase> {};

// The ways out of the card prompt, and the confirmation answers that remove nothing.
TEST_P(QuitAnswers, WholeTranscript) {
  const QuitCase& c = GetParam();
  RunResult result = run_deleter(folder_, "mydeck.dek\n" + c.input);
  EXPECT_EQ(result.output, session(c.middle + closing()));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(folder_.read("mydeck.dek"), deck_);
  EXPECT_EQ(folder_.read("cardnum.del"), log_of("mydeck.dek", {}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuitAnswers,
    ::testing::Values(
        QuitCase{"q\n", card_prompt("q")}, QuitCase{"Q\n", card_prompt("Q")},
        QuitCase{"  Q  \n", card_prompt("  Q  ")}, QuitCase{"\" q \"\n", card_prompt("\" q \"")},
        QuitCase{"\nN\nq\n", card_prompt("") + kNoCard + "N\n" + "\n" + card_prompt("q")},
        QuitCase{"   \ny\n", card_prompt("   ") + kNoCard + "y\n"},
        QuitCase{"\nno\n", card_prompt("") + kNoCard + "no\n"},
        QuitCase{"\n\n", card_prompt("") + kNoCard + "\n"},
        QuitCase{"a5h\nn\nq\n",
                 card_prompt("a5h") + found("A5H", "MYDECK.DEK", "n") + "\n" + card_prompt("q")},
        QuitCase{"a5h\nyes\nq\n",
                 card_prompt("a5h") + found("A5H", "MYDECK.DEK", "yes") + card_prompt("q")},
        QuitCase{"A005H\nx\nq\n",
                 card_prompt("A005H") + found("A5H", "MYDECK.DEK", "x") + card_prompt("q")},
        QuitCase{"+250\nN\nq\n",
                 card_prompt("+250") + found("250", "MYDECK.DEK", "N") + "\n" + card_prompt("q")},
        QuitCase{"0201\n\nq\n",
                 card_prompt("0201") + found("201", "MYDECK.DEK", "") + card_prompt("q")}));

TEST_F(DeleterRun, RefusedConfirmationStillRewritesTheTemporaryDeckFile) {
  RunResult result = run_deleter(folder_, "mydeck.dek\nA5H\nN\nq\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(folder_.read(std::string(kTemporaryDeckFile)), without(deck_, 5, ""));
  EXPECT_EQ(folder_.read("mydeck.dek"), deck_);
}

// The name and the number line hold both keys; only the card lines go, so the deck keeps its
// record of how it was made and the keys are not found there afterwards.
TEST(DeleterKeys, NameAndNumberLinesStayWhenTheyHoldTheKey) {
  TempFolder folder;
  RunResult made = tk::testing::run_program("tkdkgen", folder.path(), "12013\nA5H.DEK\n");
  ASSERT_EQ(made.status, 0) << made.output;
  const std::string deck = folder.read("A5H.DEK");
  ASSERT_EQ(lines_of(deck).back(), "Number =       12013 ");

  RunResult result = run_deleter(folder, "A5H.DEK\n201\ny\nA5H\ny\n201\nA5H\nq\n");
  EXPECT_EQ(result.output, opening() + name_prompt("A5H.DEK") + backed_up("A5H.DEK") +
                               card_prompt("201") + found("201", "A5H.DEK", "y") + kDeleted +
                               card_prompt("A5H") + found("A5H", "A5H.DEK", "y") + kDeleted +
                               card_prompt("201") + not_in("201", "A5H.DEK") + card_prompt("A5H") +
                               not_in("A5H", "A5H.DEK") + card_prompt("q") + closing());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(folder.read("A5H.DEK"), without(deck, 5, "201"));
  EXPECT_EQ(folder.read("cardnum.del"), log_of("A5H.DEK", {"201", "A5H"}));
}

// A deck file that came with line feeds alone: its lines are read one by one, the card goes,
// and the deck comes back with carriage return and line feed after every line; the backup
// keeps the bytes as they came.
TEST_F(DeleterRun, DeckFileWithLineFeedsAloneComesBackWithCarriageReturns) {
  std::string unix_deck;
  for (const std::string& line : lines_of(deck_)) unix_deck += line + "\n";
  folder_.write("unix.dek", unix_deck);
  RunResult result = run_deleter(folder_, "unix.dek\na5h\ny\nq\n");
  EXPECT_EQ(result.output, opening() + name_prompt("unix.dek") + backed_up("UNIX.DEK") +
                               card_prompt("a5h") + found("A5H", "UNIX.DEK", "y") + kDeleted +
                               card_prompt("q") + closing());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(folder_.read("unix.dek"), without(deck_, 5, ""));
  EXPECT_EQ(folder_.read("zolddeck.bak"), unix_deck);
}

struct StopCase {
  std::string typed;
  int code;
};

void PrintTo(const StopCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.typed);
}

class OverflowStops : public DeleterRun, public ::testing::WithParamInterface<StopCase> {};

// A value too large for an integer is no entry error: the deleter reports it and stops.
TEST_P(OverflowStops, WholeTranscript) {
  const StopCase& c = GetParam();
  RunResult result = run_deleter(folder_, "mydeck.dek\n" + c.typed + "\nq\n");
  EXPECT_EQ(result.output, session(card_prompt(c.typed) + stop_report(c.code)));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(folder_.read("mydeck.dek"), deck_);
  EXPECT_EQ(folder_.read("cardnum.del"), log_of("mydeck.dek", {}));
}

INSTANTIATE_TEST_SUITE_P(Cases, OverflowStops,
                         ::testing::Values(StopCase{"99999", 6}, StopCase{"9E9", 6},
                                           StopCase{"A1E9H", 6}));

// The count of card lines that hold the key is a 16-bit integer: 32767 of them are found and
// asked about, one more is an overflow (6), and nothing is deleted.
TEST(DeleterKeys, MoreCardLinesThanAnIntegerHoldsIsAnOverflow) {
  for (int lines : {32767, 32768}) {
    SCOPED_TRACE(lines);
    TempFolder folder;
    std::string deck = "CoTkDeCk\r\n";
    for (int i = 0; i < lines; ++i) deck += "201 card\r\n";
    folder.write("big.dek", deck);
    RunResult result = run_deleter(folder, "big.dek\n201\ny\nq\n");
    std::string start =
        opening() + name_prompt("big.dek") + backed_up("BIG.DEK") + card_prompt("201");
    EXPECT_EQ(result.output, lines == 32767 ? start + found("201", "BIG.DEK", "y") + kDeleted +
                                                  card_prompt("q") + closing()
                                            : start + stop_report(6));
    EXPECT_EQ(result.status, lines == 32767 ? 0 : 1);
    std::string after = folder.read("big.dek");
    EXPECT_TRUE(after == (lines == 32767 ? "CoTkDeCk\r\n" : deck)) << after.size() << " bytes";
    EXPECT_EQ(folder.read("cardnum.del"),
              log_of("big.dek", lines == 32767 ? std::vector<std::string>{"201"}
                                               : std::vector<std::string>{}));
  }
}

struct NameCase {
  std::string input;
  std::string expected;  // the transcript after the opening banner
  int status;
};

void PrintTo(const NameCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.input);
}

const std::string kLongPlain = std::string(60, 'p') + ".txt";
const std::string kLongMissing = std::string(60, 'm') + ".dek";

class NameDialogue : public DeleterRun, public ::testing::WithParamInterface<NameCase> {};

std::string no_name(const std::string& answer) {
  return kClear +
         "\nYou Did Not Enter a File Name. Do You Want To Quit the Program (Y or N): " + answer +
         "\n";
}

std::string does_not_exist(const std::string& deck, const std::string& answer) {
  return kClear + "\nThe File " + deck +
         " Does Not Exist.\n\nDo You Want to Quit (Y or N): " + answer + "\n\n";
}

std::string not_a_deck(const std::string& deck, const std::string& answer) {
  return kClear + "\n" + deck + " Is Not a DeckFile for Talvek!\n\n" +
         "Do You Wish to Enter Another File Name? (Y or N): " + answer + "\n";
}

// The name prompt and its three questions, with the answers each of them takes.
TEST_P(NameDialogue, WholeTranscript) {
  const NameCase& c = GetParam();
  folder_.write("plain.txt", "hello\r\ncotkdeck\r\n");
  folder_.write("empty.txt", "");
  folder_.write("inner.txt", "one\nxxCoTkDeCkyy");
  folder_.write(kLongPlain, "hello\r\n");
  RunResult result = run_deleter(folder_, c.input);
  EXPECT_EQ(result.output, on_screen(opening() + c.expected));
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(folder_.read("mydeck.dek"), deck_);
  EXPECT_EQ(folder_.read("plain.txt"), "hello\r\ncotkdeck\r\n");
  EXPECT_EQ(folder_.read("inner.txt"), "one\nxxCoTkDeCkyy");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NameDialogue,
    ::testing::Values(
        NameCase{
            "\nN\n   \ny\n",
            name_prompt("") + no_name("N") + "\n" + name_prompt("   ") + no_name("y") + closing(),
            0},
        NameCase{"\nno\n", name_prompt("") + no_name("no") + closing(), 0},
        NameCase{"deck1.txt\nn\nmydeck.dek\nq\n",
                 name_prompt("deck1.txt") + does_not_exist("DECK1.TXT", "n") +
                     name_prompt("mydeck.dek") + backed_up("MYDECK.DEK") + card_prompt("q") +
                     closing(),
                 0},
        NameCase{"deck1.txt\n\n",
                 name_prompt("deck1.txt") + does_not_exist("DECK1.TXT", "") + closing(), 0},
        NameCase{"plain.txt\ny\nempty.txt\nY\ninner.txt\nq\n",
                 name_prompt("plain.txt") + not_a_deck("PLAIN.TXT", "y") + "\n" +
                     name_prompt("empty.txt") + not_a_deck("EMPTY.TXT", "Y") + "\n" +
                     name_prompt("inner.txt") + backed_up_without_cards("INNER.TXT") +
                     card_prompt("q") + closing(),
                 0},
        NameCase{"plain.txt\nn\n",
                 name_prompt("plain.txt") + not_a_deck("PLAIN.TXT", "n") + closing(), 0},
        NameCase{"plain.txt\nyes\n",
                 name_prompt("plain.txt") + not_a_deck("PLAIN.TXT", "yes") + closing(), 0},
        // The not-a-deck line's text moves after a long name; the not-exist line is one
        // text and goes on at the start of the next line.
        NameCase{kLongPlain + "\ny\n" + kLongMissing + "\ny\n",
                 name_prompt(kLongPlain) + not_a_deck(upper_case(kLongPlain) + "\n", "y") + "\n" +
                     name_prompt(kLongMissing) + does_not_exist(upper_case(kLongMissing), "y") +
                     closing(),
                 0},
        // A missing folder is not a missing file.
        NameCase{"nodir/deck.dek\n", name_prompt("nodir/deck.dek") + stop_report(76), 1},
        // Input that ends at a question is a break.
        NameCase{"deck1.txt\n",
                 name_prompt("deck1.txt") + kClear + "\nThe File DECK1.TXT Does Not Exist.\n\n" +
                     "Do You Want to Quit (Y or N): *Break*\nHit any key to return to system\n",
                 1}));

struct InterpreterFailure {
  std::string body;  // the interpreter script
  int code;          // the number reported
};

void PrintTo(const InterpreterFailure& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.body);
}

class FailedBackup : public DeleterRun, public ::testing::WithParamInterface<InterpreterFailure> {};

// A backup that fails stops the deleter before the deletion log is started or any card asked.
TEST_P(FailedBackup, StopsBeforeTheLoop) {
  const InterpreterFailure& c = GetParam();
  make_script(folder_, "failing", c.body);
  RunResult result = run_deleter(folder_, "mydeck.dek\na5h\ny\n", folder_.file("failing"));
  EXPECT_EQ(result.output,
            opening() + name_prompt("mydeck.dek") + "Cannot copy\n" + stop_report(c.code));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(folder_.read("mydeck.dek"), deck_);
  EXPECT_FALSE(folder_.exists("cardnum.del"));
  EXPECT_FALSE(folder_.exists(std::string(kTemporaryDeckFile)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedBackup,
    ::testing::Values(InterpreterFailure{"echo 'Cannot copy'\nexit 70\n", 70},
                      // A missing file reported by the interpreter is no missing deck file.
                      InterpreterFailure{"echo 'Cannot copy'\nexit 53\n", 53},
                      InterpreterFailure{"echo 'Cannot copy'\nexit 1\n", 57},
                      // A signal's number is no error number, whatever the table holds for it.
                      InterpreterFailure{"echo 'Cannot copy'\nkill -KILL $$\n", 57},
                      InterpreterFailure{"echo 'Cannot copy'\nulimit -c 0\nkill -ABRT $$\n", 57},
                      InterpreterFailure{"echo 'Cannot copy'\nulimit -c 0\nkill -BUS $$\n", 57},
                      InterpreterFailure{"echo 'Cannot copy'\nkill -ALRM $$\n", 57},
                      // An interpreter that says it copied is believed only when the backup
                      // holds the deck file's bytes.
                      InterpreterFailure{"echo 'Cannot copy'\nexit 0\n", 57},
                      InterpreterFailure{"echo 'Cannot copy'\nprintf 'x' >zolddeck.bak\n", 57}));

// The plainest of them: an interpreter that exits 0 and copies nothing.
TEST_F(DeleterRun, InterpreterThatOnlySaysItCopiedStopsBeforeTheLoop) {
  RunResult result = run_deleter(folder_, "mydeck.dek\na5h\ny\nq\n", "/bin/true");
  EXPECT_EQ(result.output, opening() + name_prompt("mydeck.dek") + stop_report(57));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(folder_.read("mydeck.dek"), deck_);
  EXPECT_FALSE(folder_.exists("zolddeck.bak"));
  EXPECT_FALSE(folder_.exists("cardnum.del"));
}

// The real interpreter refuses to copy onto a folder: its message, on standard error, stays
// above the report of its number.
TEST_F(DeleterRun, BackupOntoAFolderStopsWithTheInterpretersNumber) {
  ASSERT_EQ(mkdir(folder_.file("zolddeck.bak").c_str(), 0755), 0);
  RunResult result = run_deleter(folder_, "mydeck.dek\na5h\ny\n");
  EXPECT_EQ(result.output, opening() + name_prompt("mydeck.dek") + stop_report(75));
  EXPECT_EQ(result.error_output, "Path/File access error - zolddeck.bak\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(folder_.read("mydeck.dek"), deck_);
  EXPECT_FALSE(folder_.exists("cardnum.del"));
}

// A write-protected deck file: the real interpreter refuses the copy-back, and the deleter
// reports it and stops with the deck file whole and the key taken out of the log again.
TEST_F(DeleterRun, WriteProtectedDeckFileIsReportedAndKeptWhole) {
  ASSERT_EQ(chmod(folder_.file("mydeck.dek").c_str(), 0444), 0);
  folder_.share_with_unprivileged();
  RunResult result = run_deleter(folder_, "mydeck.dek\na5h\ny\nq\n", "", true);
  EXPECT_EQ(result.output, session(card_prompt("a5h") + found("A5H", "MYDECK.DEK", "y") + kClear +
                                   stop_report(70)));
  EXPECT_EQ(result.error_output, "Permission denied - mydeck.dek\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(folder_.read("mydeck.dek"), deck_);
  EXPECT_EQ(folder_.read("zolddeck.bak"), deck_);
  EXPECT_EQ(folder_.read("cardnum.del"), log_of("mydeck.dek", {}));
}

// An interpreter that cannot be started: COMSPEC is taken as it stands, with no search along
// PATH, and an empty value names no program.
TEST_F(DeleterRun, InterpreterThatCannotStartStopsBeforeTheLoop) {
  for (const std::string comspec : {"", "sh", "/nonexistent/tkcmd"}) {
    RunOptions options;
    options.environment = {"COMSPEC=" + comspec};
    RunResult result =
        tk::testing::run_program("tkdkdel", folder_.path(), "mydeck.dek\nq\n", options);
    EXPECT_EQ(result.output, opening() + name_prompt("mydeck.dek") + stop_report(5)) << comspec;
    EXPECT_EQ(result.status, 1) << comspec;
    EXPECT_EQ(folder_.read("mydeck.dek"), deck_);
    EXPECT_FALSE(folder_.exists("zolddeck.bak")) << comspec;
    EXPECT_FALSE(folder_.exists("cardnum.del")) << comspec;
  }
}

struct FailedDeletion {
  std::string what;
  std::string before;    // shell lines the interpreter runs first, after recording the command
  std::string input;     // after the deck file name
  std::string middle;    // the transcript after the backup
  std::string removed;   // the position whose card line the deck file lost, or ""
  std::string commands;  // the command texts the interpreter got
  // The keys the deletion log lists afterwards; nothing when it has been made a folder.
  std::optional<std::vector<std::string>> log_keys;
};

void PrintTo(const FailedDeletion& c, std::ostream* out) {
  *out << c.what;
}

class FailedDeletions : public DeleterRun, public ::testing::WithParamInterface<FailedDeletion> {};

// A deletion that fails on its way stops the deleter: the deck file keeps the deletions made
// before it, and the log lists only the cards that are gone.
TEST_P(FailedDeletions, LeaveDeckFileAndLogAsBefore) {
  const FailedDeletion& c = GetParam();
  RunResult result =
      run_deleter(folder_, "mydeck.dek\n" + c.input, recording_interpreter(c.before));
  EXPECT_EQ(result.output, session(c.middle));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(folder_.read("mydeck.dek"), without(deck_, 0, c.removed));
  EXPECT_EQ(folder_.read("commands"), c.commands);
  if (c.log_keys) {
    EXPECT_EQ(folder_.read("cardnum.del"), log_of("mydeck.dek", *c.log_keys));
  } else {
    struct stat log;
    EXPECT_TRUE(stat(folder_.file("cardnum.del").c_str(), &log) == 0 && S_ISDIR(log.st_mode));
  }
}

const std::string kBackupCommand = "copy mydeck.dek zolddeck.bak\n";
const std::string kCopyBackCommand = "copy #Ztktemp.xxx mydeck.dek\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, FailedDeletions,
    ::testing::Values(
        FailedDeletion{
            "the second copy-back fails",
            "if [ \"$(wc -l <commands)\" -ge 3 ]; then echo 'Access denied'; exit 70; fi\n",
            "250\ny\na5h\ny\nq\n",
            card_prompt("250") + found("250", "MYDECK.DEK", "y") + kDeleted + card_prompt("a5h") +
                found("A5H", "MYDECK.DEK", "y") + kClear + "Access denied\n" + stop_report(70),
            "250", kBackupCommand + kCopyBackCommand + kCopyBackCommand,
            std::vector<std::string>{"250"}},
        // The interpreter removes itself after the backup.
        FailedDeletion{
            "the copy-back cannot start", "rm -f \"$0\"\n", "a5h\ny\nq\n",
            card_prompt("a5h") + found("A5H", "MYDECK.DEK", "y") + kClear + stop_report(5), "",
            kBackupCommand, std::vector<std::string>{}},
        // The copy is made, and the interpreter fails afterwards (as when flushing the folder
        // fails after the rename): the deck file has lost the card, so the log keeps its key.
        FailedDeletion{
            "the copy is made, then the interpreter exits with 57",
            "case \"$2\" in \"copy #Z\"*) '" + program_path("tkcmd") + "' \"$@\"; exit 57;; esac\n",
            "250\ny\nq\n",
            card_prompt("250") + found("250", "MYDECK.DEK", "y") + kClear + "1 file copied.\n" +
                stop_report(57),
            "250", kBackupCommand + kCopyBackCommand, std::vector<std::string>{"250"}},
        FailedDeletion{"the copy is made, then the interpreter is killed",
                       "case \"$2\" in \"copy #Z\"*) '" + program_path("tkcmd") +
                           "' \"$@\"; kill -KILL $$;; esac\n",
                       "201\ny\nq\n",
                       card_prompt("201") + found("201", "MYDECK.DEK", "y") + kClear +
                           "1 file copied.\n" + stop_report(57),
                       "201", kBackupCommand + kCopyBackCommand, std::vector<std::string>{"201"}},
        // An interpreter that exits 0 is believed only when the deck file then holds the
        // temporary deck file's bytes.
        FailedDeletion{
            "the interpreter says it copied, and did not",
            "case \"$2\" in \"copy #Z\"*) exit 0;; esac\n", "a5h\ny\nq\n",
            card_prompt("a5h") + found("A5H", "MYDECK.DEK", "y") + kClear + stop_report(57), "",
            kBackupCommand + kCopyBackCommand, std::vector<std::string>{}},
        FailedDeletion{
            "the interpreter copies other bytes: the deck file is put back",
            "if [ \"$(wc -l <commands)\" -ge 3 ]; then printf 'x\\r\\n' >mydeck.dek; exit 0; fi\n",
            "250\ny\na5h\ny\nq\n",
            card_prompt("250") + found("250", "MYDECK.DEK", "y") + kDeleted + card_prompt("a5h") +
                found("A5H", "MYDECK.DEK", "y") + kClear +
                "MYDECK.DEK Has Been Put Back as It Was Before This Deletion.\n" + stop_report(57),
            "250", kBackupCommand + kCopyBackCommand + kCopyBackCommand,
            std::vector<std::string>{"250"}},
        FailedDeletion{
            "the copy fails half way: the deck file is put back",
            "case \"$2\" in \"copy #Z\"*) head -c 100 '#Ztktemp.xxx' >mydeck.dek; exit 61;; "
            "esac\n",
            "a5h\ny\nq\n",
            card_prompt("a5h") + found("A5H", "MYDECK.DEK", "y") + kClear +
                "MYDECK.DEK Has Been Put Back as It Was Before This Deletion.\n" + stop_report(61),
            "", kBackupCommand + kCopyBackCommand, std::vector<std::string>{}},
        // The key cannot be appended: the copy-back never runs.
        FailedDeletion{"the deletion log cannot be written",
                       "case \"$2\" in \"copy #Z\"*) rm -f cardnum.del; mkdir cardnum.del;; esac\n",
                       "250\ny\na5h\ny\nq\n",
                       card_prompt("250") + found("250", "MYDECK.DEK", "y") + kDeleted +
                           card_prompt("a5h") + found("A5H", "MYDECK.DEK", "y") + stop_report(75),
                       "250", kBackupCommand + kCopyBackCommand, std::nullopt}));

// The deck file disappears after the first deletion: the next search leads to the not-exist
// dialogue, and its "N" starts the whole flow again on another deck file.
TEST_F(DeleterRun, DeckFileRemovedBetweenDeletions) {
  folder_.write("other.dek", deck_);
  RunOptions options;
  options.unset = {"COMSPEC"};
  tk::testing::RunningProgram deleter("tkdkdel", folder_.path(), options);
  const std::string card_question =
      "Enter the Number for the Card You Wish to Delete or Q to Quit: ";
  deleter.answer_at("Please Enter Your Deck File Name: ", "mydeck.dek\n");
  deleter.answer_at(card_question, "250\n");
  deleter.answer_at("Confirm Deletion of the Card (Y or N): ", "y\n");
  deleter.answer_at(card_question, "a5h\n");
  ASSERT_EQ(std::remove(folder_.file("mydeck.dek").c_str()), 0);
  deleter.answer_at("Do You Want to Quit (Y or N): ", "N\n");
  RunResult result = deleter.finish("other.dek\na5h\ny\nq\n");
  EXPECT_EQ(result.output,
            session(card_prompt("250") + found("250", "MYDECK.DEK", "y") + kDeleted +
                    card_prompt("a5h") + does_not_exist("MYDECK.DEK", "N") +
                    name_prompt("other.dek") + backed_up("OTHER.DEK") + card_prompt("a5h") +
                    found("A5H", "OTHER.DEK", "y") + kDeleted + card_prompt("q") + closing()));
  EXPECT_EQ(result.status, 0);
  EXPECT_FALSE(folder_.exists("mydeck.dek"));
  EXPECT_EQ(folder_.read("zolddeck.bak"), deck_);
  EXPECT_EQ(folder_.read("other.dek"), without(deck_, 5, ""));
  EXPECT_EQ(folder_.read("cardnum.del"), log_of("other.dek", {"A5H"}));
}

// The interpreter leaves a folder where the deck file was: the deleter cannot put the deck file
// back, and names the files that hold it before and after the deletion.
TEST_F(DeleterRun, DeckFileThatCannotBePutBackIsNamedWithItsCopies) {
  std::string interpreter = recording_interpreter(
      "case \"$2\" in \"copy #Z\"*) rm mydeck.dek; mkdir mydeck.dek; exit 0;; esac\n");
  RunResult result = run_deleter(folder_, "mydeck.dek\na5h\ny\nq\n", interpreter);
  EXPECT_EQ(result.output, session(card_prompt("a5h") + found("A5H", "MYDECK.DEK", "y") + kClear +
                                   "MYDECK.DEK Could Not Be Put Back.\n"
                                   "ZOLDDECK.BAK Holds the Deck as It Was at the Start of This "
                                   "Run,\n"
                                   "CARDNUM.DEL Lists the Cards Removed Since,\n"
                                   "#Ztktemp.xxx Holds It as It Is After This Deletion.\n" +
                                   stop_report(57)));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(folder_.read("zolddeck.bak"), deck_);
  EXPECT_EQ(folder_.read("#Ztktemp.xxx"), without(deck_, 5, ""));
  EXPECT_EQ(folder_.read("cardnum.del"), log_of("mydeck.dek", {}));
}

const std::string kCardQuestion = "Enter the Number for the Card You Wish to Delete or Q to Quit: ";
const std::string kConfirmQuestion = "Confirm Deletion of the Card (Y or N): ";

// Runs the deleter on mydeck.dek up to the confirmation of `key`, with the real tkcmd.
void run_to_confirmation(tk::testing::RunningProgram& deleter, const std::string& key) {
  deleter.answer_at("Please Enter Your Deck File Name: ", "mydeck.dek\n");
  deleter.answer_at(kCardQuestion, key + "\n");
  deleter.answer_at(kConfirmQuestion, "y\n");
}

RunOptions with_tkcmd() {
  RunOptions options;
  options.unset = {"COMSPEC"};
  return options;
}

// The deck file is edited in place, or replaced by another, while the deleter waits for the
// confirmation: nothing is copied over it, the log stays as it was, the user is told, and the
// next search reads the deck file as it is now.
TEST_F(DeleterRun, DeckFileChangedSinceTheSearchIsNotOverwritten) {
  struct ChangeCase {
    const char* what;
    bool replace;  // a new file renamed over the deck file, else the same file written anew
  };
  for (const ChangeCase& c : {ChangeCase{"edited", false}, ChangeCase{"replaced", true}}) {
    SCOPED_TRACE(c.what);
    folder_.write("mydeck.dek", deck_);
    const std::string changed = deck_ + "a note the player added\r\n";
    tk::testing::RunningProgram deleter("tkdkdel", folder_.path(), with_tkcmd());
    run_to_confirmation(deleter, "a5h");
    if (c.replace) {
      folder_.write("new.dek", changed);
      ASSERT_EQ(rename(folder_.file("new.dek").c_str(), folder_.file("mydeck.dek").c_str()), 0);
    } else {
      folder_.write("mydeck.dek", changed);
    }
    RunResult result = deleter.finish("a5h\ny\nq\n");
    EXPECT_EQ(result.output,
              session(card_prompt("a5h") + found("A5H", "MYDECK.DEK", "y") +
                      "\nMYDECK.DEK Has Changed Since the Search; Nothing Was Deleted.\n" +
                      card_prompt("a5h") + found("A5H", "MYDECK.DEK", "y") + kDeleted +
                      card_prompt("q") + closing()));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(folder_.read("mydeck.dek"), without(changed, 5, ""));
    EXPECT_EQ(folder_.read("cardnum.del"), log_of("mydeck.dek", {"A5H"}));
  }
}

// Two deleters in one folder share the temporary deck file: the second one's search rewrites
// it while the first waits for its confirmation, so the first copies nothing; the second
// deletes its card as usual.
TEST_F(DeleterRun, TwoDeletersInOneFolderNeverCopyEachOthersSearch) {
  tk::testing::RunningProgram first("tkdkdel", folder_.path(), with_tkcmd());
  run_to_confirmation(first, "a5h");
  tk::testing::RunningProgram second("tkdkdel", folder_.path(), with_tkcmd());
  run_to_confirmation(second, "250");
  RunResult first_result = first.finish("q\n");
  RunResult second_result = second.finish("q\n");
  EXPECT_EQ(first_result.output,
            session(card_prompt("a5h") + found("A5H", "MYDECK.DEK", "y") +
                    "\n#Ztktemp.xxx Has Changed Since the Search; Nothing Was Deleted.\n" +
                    card_prompt("q") + closing()));
  EXPECT_EQ(second_result.output, session(card_prompt("250") + found("250", "MYDECK.DEK", "y") +
                                          kDeleted + card_prompt("q") + closing()));
  EXPECT_EQ(first_result.status, 0);
  EXPECT_EQ(second_result.status, 0);
  EXPECT_EQ(folder_.read("mydeck.dek"), without(deck_, 0, "250"));
  EXPECT_EQ(folder_.read("cardnum.del"), log_of("mydeck.dek", {"250"}));
}

struct NamedDeck {
  std::string name;
  std::string commands;      // the command texts the interpreter gets
  std::string copy_message;  // the backup message, "\n" where the screen starts a new line
  std::string found_name;    // what follows " Found in "
  std::string not_in_name;   // what follows "  NOT in Deckfile " and its zone
};

void PrintTo(const NamedDeck& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.name);
}

class DeckFileNames : public DeleterRun, public ::testing::WithParamInterface<NamedDeck> {};

// Names that the command texts carry, a blank in one included, up to the longest that fit; on
// the screen each of the name's items moves to a new line whole when it does not fit.
TEST_P(DeckFileNames, CopiedAndRewritten) {
  const NamedDeck& c = GetParam();
  if (c.name.find('/') != std::string::npos) {
    ASSERT_EQ(mkdir(folder_.file(c.name.substr(0, c.name.find('/'))).c_str(), 0755), 0);
  }
  folder_.write(c.name, deck_);
  RunResult result = run_deleter(folder_, c.name + "\na5h\ny\na5h\nq\n", recording_interpreter());
  EXPECT_EQ(
      result.output,
      on_screen(opening() + name_prompt(c.name) + backed_up_with(c.copy_message) +
                card_prompt("a5h") + found("A5H", c.found_name, "y") + kDeleted +
                card_prompt("a5h") + not_in("A5H", c.not_in_name) + card_prompt("q") + closing()));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(folder_.read("commands"), c.commands);
  EXPECT_EQ(folder_.read("zolddeck.bak"), deck_);
  EXPECT_EQ(folder_.read(c.name), without(deck_, 5, ""));
  EXPECT_EQ(folder_.read("cardnum.del"), log_of(c.name, {"A5H"}));
}

const std::string k38 = std::string(34, 'd') + ".dek";
const std::string k56 = std::string(52, 'd') + ".dek";
const std::string k106 = std::string(102, 'd') + ".dek";
const std::string k104WithBlank = "my " + std::string(97, 'd') + ".dek";

std::string copy_text(const std::string& before_name, const std::string& name,
                      const std::string& after_name) {
  return "A Copy of " + before_name + upper_case(name) + after_name +
         " Called ZOLDDECK.BAK Has Been Made.";
}

std::string commands_for(const std::string& typed_name) {
  return "copy " + typed_name + " zolddeck.bak\ncopy #Ztktemp.xxx " + typed_name + "\n";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeckFileNames,
    ::testing::Values(
        NamedDeck{"my deck", commands_for("\"my deck\""), copy_text("", "my deck", ""), "MY DECK",
                  "MY DECK"},
        NamedDeck{"Game1.Dek", commands_for("Game1.Dek"), copy_text("", "Game1.Dek", ""),
                  "GAME1.DEK", "GAME1.DEK"},
        NamedDeck{"sub/deck.dek", commands_for("sub/deck.dek"), copy_text("", "sub/deck.dek", ""),
                  "SUB/DECK.DEK", "SUB/DECK.DEK"},
        // The not-in line ends at the last column; the backup message's last item moves.
        NamedDeck{k38, commands_for(k38), copy_text("", k38, "\n"), upper_case(k38),
                  upper_case(k38)},
        // The found line ends at the last column; the not-in line's name moves.
        NamedDeck{k56, commands_for(k56), copy_text("", k56, "\n"), upper_case(k56),
                  "\n" + upper_case(k56)},
        NamedDeck{k106, commands_for(k106), copy_text("\n", k106, ""), "\n" + upper_case(k106),
                  "\n" + upper_case(k106)},
        NamedDeck{k104WithBlank, commands_for("\"" + k104WithBlank + "\""),
                  copy_text("\n", k104WithBlank, ""), "\n" + upper_case(k104WithBlank),
                  "\n" + upper_case(k104WithBlank)}));

struct RefusedName {
  std::string name;   // as typed
  std::string setup;  // how the file is made: "copy" or "link:<target>"
  int code;
};

void PrintTo(const RefusedName& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.name);
}

class RefusedNames : public DeleterRun, public ::testing::WithParamInterface<RefusedName> {};

// Names no command text can carry, and the deleter's own files typed as the deck file: refused
// after the deck file check, before any command runs and before any file is written.
TEST_P(RefusedNames, NothingRunsAndNothingIsEmptied) {
  const RefusedName& c = GetParam();
  if (c.setup.rfind("link:", 0) == 0) {
    folder_.write(c.setup.substr(5), deck_);
    ASSERT_EQ(link(folder_.file(c.setup.substr(5)).c_str(), folder_.file(c.name).c_str()), 0);
  } else {
    folder_.write(c.name, deck_);
  }
  RunResult result = run_deleter(folder_, c.name + "\nq\n", recording_interpreter());
  EXPECT_EQ(result.output, on_screen(opening() + name_prompt(c.name) + stop_report(c.code)));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(folder_.read(c.name), deck_);
  EXPECT_FALSE(folder_.exists("commands"));
  for (std::string_view own : {kBackupFile, kDeletionLog, kTemporaryDeckFile}) {
    std::string name(own);
    if (name != c.name && c.setup != "link:" + name) {
      EXPECT_FALSE(folder_.exists(name)) << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusedNames,
                         ::testing::Values(RefusedName{"my\"deck", "copy", 64},
                                           RefusedName{std::string(103, 'd') + ".dek", "copy", 5},
                                           RefusedName{"my " + std::string(98, 'd') + ".dek",
                                                       "copy", 5},
                                           RefusedName{"cardnum.del", "copy", 55},
                                           RefusedName{"zolddeck.bak", "copy", 55},
                                           RefusedName{"#Ztktemp.xxx", "copy", 55},
                                           RefusedName{"game.dek", "link:cardnum.del", 55},
                                           RefusedName{"game.dek", "link:zolddeck.bak", 55}));

}  // namespace
}  // namespace tk::deleter
