// The viewer run as a player runs it: whole transcripts of the deck file and output type
// dialogue, the start over after an error, and an output file that is the deck file, refused.

#include "viewer/viewer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/run_program.h"
#include "tests/screens.h"

namespace tk::viewer {
namespace {

using namespace screens;
using tk::testing::run_program;
using tk::testing::TempFolder;

const std::string kSmallDeck = small_deck_file("\r\n");

const std::string kNoName =
    "\nYou Did Not Enter a File Name. Do You Want To Quit the Program? (Y or N) ";
const std::string kLeave = "Do you Wish to Leave the Program (Y or N): ";
const std::string kAnotherName = "Do You Wish to Enter Another File Name? (Y or N) :";
const std::string kNoType = kClear + "\nYou Did Not Enter an Output Type.\n\n" +
                            "Enter S (Screen), F (File), B (Both), or Q (Quit): ";
const std::string kNoCard = "\nYour Did Not Enter a Card Number!. Do You Want to Quit (Y or N): ";

// A name that fills most of a screen line: the not-found line's three items each start a new
// line, and the echoed name wraps at column 80.
const std::string kLongName = std::string(74, 'd') + ".dek";
const std::string kLongNameLines = "Please Enter Your Deck File Name: " + kLongName.substr(0, 46) +
                                   "\n" + kLongName.substr(46) + "\n\n" + "File \n" +
                                   std::string(74, 'D') + ".DEK\n Not Found.\n\n";

std::string not_a_deck(const std::string& deck, const std::string& answer) {
  return kClear + deck + " Is Not a DeckFile for Talvek!\n\n" + kAnotherName + answer + "\n";
}

std::string start_over(int code, const std::string& answer) {
  return "Unrecoverable error-- " + std::to_string(code) +
         " \n\nHit Any Key To Continue: " + answer + "\n";
}

struct DialogueCase {
  const char* name;
  std::string input;
  std::string expected;
  int status;
};

class ViewerDialogue : public ::testing::TestWithParam<DialogueCase> {};

// The deck file dialogue and the output type dialogue with every way through them; the folder
// holds a deck file and three files that are not deck files, none of which may change.
TEST_P(ViewerDialogue, WholeTranscript) {
  const DialogueCase& c = GetParam();
  TempFolder folder;
  const std::vector<std::pair<std::string, std::string>> files = {
      {"small.dek", kSmallDeck},
      {"empty.txt", ""},
      {"lower.txt", "\r\ncotkdeck\r\n"},
      {"inner.txt", "first\r\nxxCoTkDeCkyy\r\n"}};
  for (const auto& [name, bytes] : files) folder.write(name, bytes);

  tk::testing::RunResult result = run_program("tkdkview", folder.path(), c.input);

  EXPECT_EQ(result.output, c.expected);
  EXPECT_EQ(result.status, c.status);
  for (const auto& [name, bytes] : files) EXPECT_EQ(folder.read(name), bytes) << name;
  EXPECT_FALSE(folder.exists("CARDS.TK"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ViewerDialogue,
    ::testing::Values(
        DialogueCase{"NoNameQuits", "\nY\n",
                     opening() + deck_prompt("") + kNoName + "Y\n" + closing(), 0},
        DialogueCase{"NoNameAgainThenOther", "\nn\n   \nx\n",
                     opening() + deck_prompt("") + kNoName + "n\n" + "\n" + deck_prompt("   ") +
                         kNoName + "x\n" + closing(),
                     0},
        DialogueCase{"MissingDeckThenAnotherName", "nodeck.dek\nN\nsmall.dek\ns\n\ny\n",
                     opening() + deck_prompt("nodeck.dek") + "File NODECK.DEK Not Found.\n\n" +
                         kLeave + "N\n\n" + deck_prompt("small.dek") + accepted("SMALL.DEK") +
                         output_type("s") + first_prompt("") + kNoCard + "y\n" + closing(),
                     0},
        DialogueCase{"MissingDeckLeaves", "Gone.Dek\ny\n",
                     opening() + deck_prompt("Gone.Dek") + "File GONE.DEK Not Found.\n\n" + kLeave +
                         "y\n\n" + closing(),
                     0},
        DialogueCase{"MissingDeckOtherAnswerLeaves", "gone\nno\n",
                     opening() + deck_prompt("gone") + "File GONE Not Found.\n\n" + kLeave +
                         "no\n\n" + closing(),
                     0},
        DialogueCase{"MissingDeckWithALongName", kLongName + "\nY\n",
                     opening() + kLongNameLines + kLeave + "Y\n\n" + closing(), 0},
        DialogueCase{"NotADeckFileTwice", "empty.txt\ny\nlower.txt\nn\n",
                     opening() + deck_prompt("empty.txt") + not_a_deck("EMPTY.TXT", "y") + "\n" +
                         deck_prompt("lower.txt") + not_a_deck("LOWER.TXT", "n") + closing(),
                     0},
        DialogueCase{
            "NotADeckFileOtherAnswerEnds", "empty.txt\nyes\n",
            opening() + deck_prompt("empty.txt") + not_a_deck("EMPTY.TXT", "yes") + closing(), 0},
        DialogueCase{
            "MagicTextInsideALineAndQuitAtSecondType", "inner.txt\nQ\nq\n",
            start_without_cards("inner.txt", "INNER.TXT", "Q") + kNoType + "q\n" + closing(), 0},
        DialogueCase{"EmptyTypeThenOtherAnswer", "small.dek\n\nS!\n",
                     start("small.dek", "SMALL.DEK", "") + kNoType + "S!\n" + closing(), 0},
        DialogueCase{"SecondTypeScreenThenQuitQuestionNo", "small.dek\nx\ns\n\nN\n\nY\n",
                     start("small.dek", "SMALL.DEK", "x") + kNoType + "s\n" + first_prompt("") +
                         kNoCard + "N\n" + "\n" + first_prompt("") + kNoCard + "Y\n" + closing(),
                     0},
        // Blanks between quotes are trimmed at the first card prompt: nothing was entered.
        DialogueCase{"QuotedBlanksAtTheFirstCardPrompt", "small.dek\ns\n\"   \"\nY\n",
                     start("small.dek", "SMALL.DEK", "s") + first_prompt("\"   \"") + kNoCard +
                         "Y\n" + closing(),
                     0},
        DialogueCase{
            "QuitQuestionOtherAnswerEnds", "small.dek\ns\n\n\n",
            start("small.dek", "SMALL.DEK", "s") + first_prompt("") + kNoCard + "\n" + closing(),
            0},
        DialogueCase{"RedoFromStartAtTheDeckPrompt", "small.dek,2\n\"\"\ny\n",
                     opening() + "Please Enter Your Deck File Name: small.dek,2\n" +
                         "\nRedo from start\n" + deck_prompt("\"\"") + kNoName + "y\n" + closing(),
                     0},
        DialogueCase{"EndOfInputStops", "small.dek\n",
                     opening() + deck_prompt("small.dek") + accepted("SMALL.DEK") +
                         "\nEnter Output Type, S (Screen), F (File), B (Both): *Break*\n" +
                         "Hit any key to return to system\n",
                     1},
        DialogueCase{"OverflowStartsOver", "small.dek\ns\n99999\n,any key\nkey\n\nY\n",
                     start("small.dek", "SMALL.DEK", "s") + first_prompt("99999") +
                         "Unrecoverable error-- 6 \n\nHit Any Key To Continue: ,any key\n" +
                         "\nRedo from start\nHit Any Key To Continue: key\n" + opening() +
                         deck_prompt("") + kNoName + "Y\n" + closing(),
                     0}),
    [](const ::testing::TestParamInfo<DialogueCase>& test) { return test.param.name; });

// After an unrecoverable error nothing of the earlier run is left: the output type, the card
// output file and the found cards are gone, and the list that was never written is dropped.
TEST(ViewerStartOver, StateIsBackToItsInitialValues) {
  TempFolder folder;
  folder.write("small.dek", kSmallDeck);
  std::string input = "small.dek\nb\n\n201\n9E9\n\nsmall.dek\ns\na1h\n\n";

  tk::testing::RunResult result = run_program("tkdkview", folder.path(), input);

  std::string expected =
      start("small.dek", "SMALL.DEK", "b") + output_file_prompt("") + will_be_used("CARDS.TK") +
      first_prompt("201") + list("SMALL.DEK", {kLine201}) + next_prompt("9E9", true) +
      start_over(6, "") + start("small.dek", "SMALL.DEK", "s") + first_prompt("a1h") +
      list("SMALL.DEK", {kLine280}) + next_prompt("", true) + closing();
  EXPECT_EQ(result.output, expected);
  EXPECT_EQ(result.status, 0);
  EXPECT_FALSE(folder.exists("CARDS.TK"));
  EXPECT_EQ(folder.read("small.dek"), kSmallDeck);
}

struct SelfOutputCase {
  const char* name;
  std::string choice;
};

class ViewerOutputIsDeck : public ::testing::TestWithParam<SelfOutputCase> {};

// A card output file that is the deck file itself: the deck file is open for the lookups, so
// the write is refused with "File already open" and the deck file keeps every byte.
TEST_P(ViewerOutputIsDeck, RefusedAndDeckUnchanged) {
  TempFolder folder;
  folder.write("small.dek", kSmallDeck);
  std::string input = "small.dek\nf\nsmall.dek\n" + GetParam().choice + "\n201\n\nok\n\ny\n";

  tk::testing::RunResult result = run_program("tkdkview", folder.path(), input);

  std::string expected = start("small.dek", "SMALL.DEK", "f") + output_file_prompt("small.dek") +
                         already_exists("SMALL.DEK", GetParam().choice) + first_prompt("201") +
                         found("201") + next_prompt("", false) + start_over(55, "ok") + opening() +
                         deck_prompt("") + kNoName + "y\n" + closing();
  EXPECT_EQ(result.output, expected);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(folder.read("small.dek"), kSmallDeck);
}

INSTANTIATE_TEST_SUITE_P(Cases, ViewerOutputIsDeck,
                         ::testing::Values(SelfOutputCase{"Append", "A"},
                                           SelfOutputCase{"Overwrite", "o"}),
                         [](const ::testing::TestParamInfo<SelfOutputCase>& test) {
                           return test.param.name;
                         });

}  // namespace
}  // namespace tk::viewer
