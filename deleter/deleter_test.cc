// The deleter run as a player runs it: whole transcripts of its dialogue, the deck file, backup
// and deletion log that each run leaves, and the File Name and Number lines kept when they hold
// the key.

#include "deleter/deleter.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/console/console.h"
#include "common/deck/deck_file.h"
#include "deleter/deleter_test_runs.h"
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

using namespace screens;
using tk::testing::on_screen;
using tk::testing::stop_report;
using tk::testing::words_line;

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

// The real interpreter refuses to copy onto a folder: its message, on standard error, stays
// above the report of its number.
TEST_F(DeleterRun, BackupOntoAFolderStopsWithTheInterpretersNumber) {
  ASSERT_TRUE(std::filesystem::create_directory(folder_.file("zolddeck.bak")));
  RunResult result = run_deleter(folder_, "mydeck.dek\na5h\ny\n");
  EXPECT_EQ(result.output, opening() + name_prompt("mydeck.dek") + stop_report(75));
  EXPECT_EQ(result.error_output,
            "Path/File access error - zolddeck.bak\n" + words_line(kPathFileAccessError));
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(folder_.read("mydeck.dek"), deck_);
  EXPECT_FALSE(folder_.exists("cardnum.del"));
}

}  // namespace
}  // namespace tk::deleter
