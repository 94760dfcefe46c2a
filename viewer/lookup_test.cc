// The viewer's lookups: whole transcripts in screen mode, every form of card reference, the entry
// error screens, the NUMBER command, the full list, and a deck file that goes away.

#include "viewer/lookup.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/console/console.h"
#include "common/error.h"
#include "tests/fake_console_io.h"
#include "tests/run_program.h"
#include "tests/screens.h"
#include "viewer/viewer.h"

namespace tk::viewer {
namespace {

using namespace screens;
using tk::testing::run_program;
using tk::testing::TempFolder;

const std::string kLine212 = card_line(212, 12, "Move +2 - Ford");
const std::vector<std::string> kCards = {kLine280, kLine339, card_line(250, 5, "Ambush"), kLine212,
                                         kLine201};
const std::string kDeck = "SMALL.DEK";

std::string small_deck(const std::string& line_end) {
  return joined(deck_lines(kCards, "small.dek", " 1 "), line_end);
}

std::string screen_start() {
  return start("small.dek", kDeck, "s");
}

struct LineEndCase {
  const char* name;
  std::string line_end;
};

class ViewerScreenLookups : public ::testing::TestWithParam<LineEndCase> {};

// Lookups by position and by card number in screen mode, with a card that is missing in the
// first and in a later lookup; a deck file with line feeds alone reads as one with CR LF.
TEST_P(ViewerScreenLookups, WholeTranscript) {
  TempFolder folder;
  std::string deck = small_deck_file(GetParam().line_end);
  folder.write("small.dek", deck);
  std::string input = "small.dek\ns\n250\n201\na1h\n300\nA2H\n\n";

  tk::testing::RunResult result = run_program("tkdkview", folder.path(), input);

  const std::string first_note = "250 Not in SMALL.DEK";
  const std::string later_note = "300 Not in SMALL.DEK.";
  std::string expected = screen_start() + first_prompt("250") +
                         "\n250 Not in Deckfile SMALL.DEK.\n\n" + next_prompt("201", true) +
                         list(kDeck, {first_note, kLine201}) + next_prompt("a1h", true) +
                         list(kDeck, {first_note, kLine201, kLine280}) + next_prompt("300", true) +
                         "\n300 Not in SMALL.DEK.\n\n" + next_prompt("A2H", true) +
                         list(kDeck, {first_note, kLine201, kLine280, later_note, kLine339}) +
                         next_prompt("", true) + closing();
  EXPECT_EQ(result.output, expected);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(folder.read("small.dek"), deck);
  EXPECT_FALSE(folder.exists("CARDS.TK"));
}

INSTANTIATE_TEST_SUITE_P(Cases, ViewerScreenLookups,
                         ::testing::Values(LineEndCase{"CrLf", "\r\n"},
                                           LineEndCase{"LineFeedAlone", "\n"}),
                         [](const ::testing::TestParamInfo<LineEndCase>& test) {
                           return test.param.name;
                         });

struct ReferenceCase {
  const char* answer;
  std::string line;
};

class ViewerReferenceForms : public ::testing::TestWithParam<ReferenceCase> {};

// The forms a reference may be typed in all find the same card line.
TEST_P(ViewerReferenceForms, FindTheCardLine) {
  TempFolder folder;
  folder.write("small.dek", small_deck("\r\n"));
  const ReferenceCase& c = GetParam();

  tk::testing::RunResult result =
      run_program("tkdkview", folder.path(), "small.dek\ns\n" + std::string(c.answer) + "\n\n");

  EXPECT_EQ(result.output, screen_start() + first_prompt(c.answer) + list(kDeck, {c.line}) +
                               next_prompt("", true) + closing());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ViewerReferenceForms,
    ::testing::Values(ReferenceCase{"2 0 1", kLine201}, ReferenceCase{"&HC9", kLine201},
                      ReferenceCase{"200.6", kLine201}, ReferenceCase{"\"  201\"", kLine201},
                      ReferenceCase{"a12h", kLine212}, ReferenceCase{"A012H", kLine212},
                      ReferenceCase{"A 12H", kLine212}, ReferenceCase{"a1.5h", kLine339},
                      ReferenceCase{"A2.5H", kLine339},
                      ReferenceCase{"a5h", card_line(250, 5, "Ambush")}));

struct EntryErrorCase {
  const char* answer;
  int stage;
  const char* shown;
  const char* message;
  bool empty_line_after;
};

class ViewerEntryErrors : public ::testing::TestWithParam<EntryErrorCase> {};

// Each entry error screen in the stage it is met in, returning to that stage's prompt with the
// list untouched.
TEST_P(ViewerEntryErrors, ShowTheErrorScreen) {
  TempFolder folder;
  folder.write("small.dek", small_deck("\r\n"));
  const EntryErrorCase& c = GetParam();
  std::string answer = c.answer;
  std::string screen = kClear + "You Entered: " + c.shown + "\n\n" + c.message + "\n" +
                       (c.empty_line_after ? "\n" : "");

  std::string input;
  std::string expected;
  if (c.stage == 1) {
    input = "small.dek\ns\n" + answer + "\n201\n\n";
    expected = screen_start() + first_prompt(answer) + screen + first_prompt("201");
  } else {
    input = "small.dek\ns\n201\n" + answer + "\na1h\n\n";
    expected = screen_start() + first_prompt("201") + list(kDeck, {kLine201}) +
               next_prompt(answer, true) + screen + next_prompt("a1h", true);
  }
  expected += (c.stage == 1 ? list(kDeck, {kLine201}) : list(kDeck, {kLine201, kLine280})) +
              next_prompt("", true) + closing();

  tk::testing::RunResult result = run_program("tkdkview", folder.path(), input);

  EXPECT_EQ(result.output, expected);
}

const char* const kE1 = "Error, Incorrect Card Number Input.";
const char* const kE2 = "Position Number Must be Between 201 and 362.";
const char* const kE3 = "AH Card Numbers Must Begin With an A and End with a H.";
const char* const kE4 = "AH Card Numbers Must Be Between 1 and 162.";

INSTANTIATE_TEST_SUITE_P(Cases, ViewerEntryErrors,
                         ::testing::Values(EntryErrorCase{"123456", 1, "123456", kE1, false},
                                           EntryErrorCase{"ah", 1, "AH", kE1, false},
                                           EntryErrorCase{"ah", 2, "AH", kE1, false},
                                           EntryErrorCase{"number", 2, "number", kE1, false},
                                           EntryErrorCase{"\"   \"", 2, "", kE1, false},
                                           EntryErrorCase{"-201", 1, "-201", kE2, false},
                                           EntryErrorCase{"5", 2, "5", kE2, true},
                                           EntryErrorCase{"200.5", 1, "200.5", kE2, false},
                                           EntryErrorCase{"363", 2, "363", kE2, true},
                                           EntryErrorCase{"a", 1, "A", kE3, true},
                                           EntryErrorCase{"h", 2, "H", kE3, true},
                                           EntryErrorCase{"0.4", 1, "0.4", kE3, true},
                                           EntryErrorCase{"a163h", 1, "A163H", kE4, true},
                                           EntryErrorCase{"A0H", 2, "A0H", kE4, true}));

struct NumberCase {
  const char* name;
  std::vector<std::string> lines;
  std::string screen;
  // Some line is a card line; else the viewer says there is none.
  bool card_lines;
};

class ViewerNumberCommand : public ::testing::TestWithParam<NumberCase> {};

// NUMBER at the first card prompt shows the last line that holds "Number", each such line
// clearing the screen first, and leaves the first card prompt to go on from.
TEST_P(ViewerNumberCommand, ShowsTheSeedLine) {
  TempFolder folder;
  folder.write("deck.dek", joined(GetParam().lines, "\r\n"));
  std::string input = "deck.dek\ns\nnumber\nN\nNUMBER\ny\n";

  tk::testing::RunResult result = run_program("tkdkview", folder.path(), input);

  std::string question = GetParam().screen + "\nDo You Want to Quit (Y or N): ";
  std::string opened = GetParam().card_lines ? start("deck.dek", "DECK.DEK", "s")
                                             : start_without_cards("deck.dek", "DECK.DEK", "s");
  EXPECT_EQ(result.output, opened + first_prompt("number") + question + "N\n" +
                               first_prompt("NUMBER") + question + "y\n" + closing());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ViewerNumberCommand,
    ::testing::Values(NumberCase{"SeedLine", deck_lines(kCards, "deck.dek", "-2.5 "),
                                 kClear + "Number =      -2.5 \n", true},
                      NumberCase{"TwoLines",
                                 {"Number one", "CoTkDeCk", "x", "the Number two"},
                                 kClear + "Number one\n" + kClear + "the Number two\n",
                                 false},
                      NumberCase{"NoLine", {"CoTkDeCk", "number", "NUMBER"}, "", false}));

// In screen mode the eleventh lookup empties the list and shows its card alone.
TEST(ViewerScreenLookups, EleventhLookupEmptiesTheList) {
  TempFolder folder;
  folder.write("small.dek", small_deck("\r\n"));
  std::string input = "small.dek\ns\n201\n";
  std::string expected = screen_start() + first_prompt("201") + list(kDeck, {kLine201});
  std::vector<std::string> entries = {kLine201};
  for (int lookup = 2; lookup <= 12; ++lookup) {
    bool odd = lookup % 2 == 1;
    input += odd ? "201\n" : "a1h\n";
    if (entries.size() == 10) entries.clear();
    entries.push_back(odd ? kLine201 : kLine280);
    expected += next_prompt(odd ? "201" : "a1h", true) + list(kDeck, entries);
  }
  input += "\n";
  expected += next_prompt("", true) + closing();

  tk::testing::RunResult result = run_program("tkdkview", folder.path(), input);

  EXPECT_EQ(result.output, expected);
}

// A card that the deleter has removed is not found, even though its key stands in the seed
// line; a deck file with a card line twice gives the first.
TEST(ViewerScreenLookups, OnlyCardLinesAreFound) {
  TempFolder folder;
  std::string twice = card_line(212, 12, "Rally");
  folder.write("small.dek",
               joined(deck_lines({kLine280, twice, kLine212}, "small.dek", " 12013 "), "\r\n"));

  tk::testing::RunResult result =
      run_program("tkdkview", folder.path(), "small.dek\ns\n201\na12h\n\n");

  EXPECT_EQ(result.output, screen_start() + first_prompt("201") +
                               "\n201 Not in Deckfile SMALL.DEK.\n\n" + next_prompt("a12h", true) +
                               list(kDeck, {"201 Not in SMALL.DEK", twice}) +
                               next_prompt("", true) + closing());
}

// The lines of a deck file written by the generator, without their CR LF.
std::vector<std::string> generated_deck(const TempFolder& folder, const std::string& seed) {
  tk::testing::RunResult made = run_program("tkdkgen", folder.path(), seed + "\nGAME1.DEK\n");
  EXPECT_EQ(made.status, 0) << made.output;
  std::string bytes = folder.read("GAME1.DEK");
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) end = bytes.size();
    lines.push_back(bytes.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

std::string line_starting(const std::vector<std::string>& lines, const std::string& start) {
  for (const std::string& line : lines)
    if (line.rfind(start, 0) == 0) return line;
  ADD_FAILURE() << "no line starts with " << start;
  return {};
}

// The generator's deck for seed 1: position 201 is card A36H, and card A1H lies at 280.
TEST(ViewerGeneratedDeck, WorkedExampleLookups) {
  TempFolder folder;
  std::vector<std::string> lines = generated_deck(folder, "1");
  std::string line201 = line_starting(lines, "201 ");
  std::string line280 = line_starting(lines, "280 ");
  ASSERT_EQ(line201.substr(line201.size() - 5), "A36H ");
  ASSERT_EQ(line280.substr(line280.size() - 4), "A1H ");

  tk::testing::RunResult result =
      run_program("tkdkview", folder.path(), "GAME1.DEK\ns\n201\na1h\nnumber\n\n");

  EXPECT_EQ(result.output, start("GAME1.DEK", "GAME1.DEK", "s") + first_prompt("201") +
                               list("GAME1.DEK", {line201}) + next_prompt("a1h", true) +
                               list("GAME1.DEK", {line201, line280}) + next_prompt("number", true) +
                               kClear + "You Entered: number\n\n" + kE1 + "\n" +
                               next_prompt("", true) + closing());
}

// Seed 12013 puts '201' into the seed line; once the card line of 201 is removed by hand, the
// lookup finds nothing rather than the seed line.
TEST(ViewerGeneratedDeck, RemovedCardIsNotFound) {
  TempFolder folder;
  std::vector<std::string> lines = generated_deck(folder, "12013");
  ASSERT_EQ(lines.back(), "Number =       12013 ");
  std::string kept;
  for (const std::string& line : lines)
    if (line.rfind("201 ", 0) != 0) kept += line + "\r\n";
  folder.write("GAME1.DEK", kept);

  tk::testing::RunResult result = run_program("tkdkview", folder.path(), "GAME1.DEK\nf\n\n201\n\n");

  EXPECT_EQ(result.output, start("GAME1.DEK", "GAME1.DEK", "f") + output_file_prompt("") +
                               will_be_used("CARDS.TK") + first_prompt("201") +
                               "\n201 not in GAME1.DEK.\n\n" + next_prompt("", false) +
                               written(1, "CARDS.TK") + closing());
  EXPECT_EQ(folder.read("CARDS.TK"), file_header("GAME1.DEK") + "201 Not in GAME1.DEK.\r\n");
}

// A deck file that goes away after the first lookup is "not found" at the next lookup, in file
// and both mode too; the cards found so far are written to the card output file first, with
// their count, and "N" at the leave question starts the deck dialogue afresh, out of both mode.
// The run is driven step by step so that the file can be removed between two answers.
struct GoneCase {
  const char* name;
  std::string type;
  std::string first_run;  // the first lookup and the next prompt as shown
};

class ViewerDeckFileGone : public ::testing::TestWithParam<GoneCase> {};

TEST_P(ViewerDeckFileGone, LeaveQuestionStartsAfresh) {
  const GoneCase& c = GetParam();
  TempFolder folder;
  folder.write("small.dek", small_deck("\r\n"));
  tk::testing::InFolder inside(folder.path());
  tk::testing::FakeConsoleIo io("small.dek\n" + c.type + "\n\n201\na1h\nN\nsmall.dek\ns\na2h\n\n");
  Console console(io);
  ViewerState state;
  Step step = Step::kOpeningScreen;
  int status = -1;
  bool removed = false;
  try {
    while (step != Step::kFinished) {
      try {
        step = run_step(console, state, step);
      } catch (const Error& error) {
        step = trap(console, state, error);
      }
      if (!removed && step == Step::kNextCardPrompt) {
        EXPECT_EQ(std::remove("small.dek"), 0);
        removed = true;
      }
      // Back at the deck file prompt after the leave question: the file is there again.
      if (removed && step == Step::kDeckFilePrompt) folder.write("small.dek", small_deck("\r\n"));
    }
    status = 0;
  } catch (const Stop& stop) {
    status = stop.status;
  }

  EXPECT_EQ(io.output(), start("small.dek", kDeck, c.type) + output_file_prompt("") +
                             will_be_used("CARDS.TK") + first_prompt("201") + c.first_run +
                             written(1, "CARDS.TK") + "File SMALL.DEK Not Found.\n\n" +
                             "Do you Wish to Leave the Program (Y or N): N\n\n" +
                             deck_prompt("small.dek") + accepted(kDeck) + output_type("s") +
                             first_prompt("a2h") + list(kDeck, {kLine339}) + next_prompt("", true) +
                             closing());
  EXPECT_EQ(status, 0);
  EXPECT_EQ(folder.read("CARDS.TK"), file_header(kDeck) + kLine201 + "\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ViewerDeckFileGone,
    ::testing::Values(GoneCase{"FileMode", "f", found("201") + next_prompt("a1h", false)},
                      GoneCase{"BothMode", "b",
                               list(kDeck, {kLine201}) + next_prompt("a1h", true)}),
    [](const ::testing::TestParamInfo<GoneCase>& test) { return test.param.name; });

}  // namespace
}  // namespace tk::viewer
