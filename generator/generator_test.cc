// The generator run as a player runs it: whole transcripts of its dialogue and the whole deck
// file written, long names, the end of input at each question, and file errors.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/deck/catalogue.h"
#include "common/deck/shuffle.h"
#include "generator/generator_test_files.h"
#include "tests/run_program.h"
#include "tests/screens.h"

namespace tk::generator {
namespace {

using tk::testing::RunOptions;
using tk::testing::RunResult;
using tk::testing::TempFolder;

using namespace screens;
using tk::testing::kBreak;

// The answer is echoed after the question; the two line ends close its line and leave a blank one.
// The same text is expected whether the answer stays or leaves, so a case appends either another
// seed_question() or leaving().
std::string seed_not_entered(const std::string& answer) {
  return "\f\nYou Did Not Enter a Number.\n\nDo You Want to Leave the Program, (Y or N): ? " +
         answer + "\n\n";
}

// `shown` is the number as the program prints it: a blank or minus sign in front and a blank
// behind, such as " 32769 " or "-32768.5 ". No blank is added around it here. This message asks
// nothing, so the next text in a transcript is seed_question() again.
std::string seed_out_of_range(const std::string& shown) {
  return "\fYou Entered: " + shown + "\n\nNumber must be between 32768 and -32768.\n\n";
}

// One line end follows the answer here, against two in seed_not_entered(), because the name
// question that can come next opens with a line holding a single blank.
std::string name_missing(const std::string& answer) {
  return "\f\nYou Did Not Enter a File Name.\n\nDo You Want to Leave the Program, (Y or N): ? " +
         answer + "\n";
}

// The clear belongs to leaving early: after a final message the closing banner follows without a
// form feed.
std::string leaving() {
  return "\f" + closing_banner();
}

// The expected file is put together here and not by deck_file(), so the heading, the quoted rows
// and the closing lines are checked against literal text. The other tests rely on deck_file() for
// the same layout.
TEST(GeneratorTest, WorkedExampleGivesItsDeckFileAndTranscript) {
  TempFolder folder;
  RunResult run = tk::testing::run_program("tkdkgen", folder.path(), "1\nGAME1.DEK\n");
  EXPECT_EQ(run.output, banner() + seed_question("1") + name_question("GAME1.DEK") +
                            final_message("GAME1.DEK", " 1 "));
  EXPECT_EQ(run.error_output, "");
  EXPECT_EQ(run.status, 0);

  // The lines quoted for this deck stand literally; cards 4..159 come from the catalogue.
  std::string expected =
      "\r\n"
      "PN  Type                           RN     1 2b  3 4c 5o  6 7w  8  9  0r     #\r\n" +
      std::string(78, '-') +
      "\r\n"
      "280 Move +1                         6  (  1  1  1  1  1  1  1  1  1  1 )   A1H \r\n"
      "339 Move +1                         5  (  1  2  2  2  2  2  2  2  2  2 )   A2H \r\n"
      "315 Move +1 - Ford                  5  ( -1 -1  3  3  3  3  3  3  3  3 )   A3H \r\n";
  DeckArray deck = shuffled_deck(1.0);
  for (int card = 4; card <= 159; ++card) {
    // Card numbers run from 1 and the array from 0, hence card - 1. The printed number is 200 plus
    // the deck's value: the quoted 280 on card 1's row stands for a value of 80.
    expected +=
        std::to_string(200 + deck[card - 1]) + " " + std::string(catalogue_line(card)) + "\r\n";
  }
  expected +=
      "220 Rally All                       0  ( -1  2 -1 -4 -5  4  6  8  7  0 ) A160H \r\n"
      "245 Move +1 (R) / Concealed -1     -3  (  1  1 -2 -1 -1  5  7  1  8  1 ) A161H \r\n"
      "360 Move +1 (R) / Concealed -1     -4  ( -1  2 -3 -2 -2  6  1  2  9  2 ) A162H \r\n"
      "\r\n"
      "CoTkDeCk\r\n"
      "\r\n"
      "File Name =   GAME1.DEK\r\n"
      "Number =       1 \r\n";
  EXPECT_EQ(folder_contents(folder), (Files{{"GAME1.DEK", expected}}));
  EXPECT_EQ(expected.size(), 13341u);
}

// One run of the program. The cases fill these fields by position, so a change in their order must
// be carried through every list below. Both listings use the form of folder_contents(), with marks
// for folders and links.
struct DialogueCase {
  const char* label;
  Files before;  // files in the folder when the program starts
  // The answers, each ended by a line feed, and nothing after the last one expected. A run that
  // asks one question too many therefore meets the end of input, which shows in the transcript and
  // turns the status to 1.
  std::string input;
  std::string transcript;  // the whole screen output
  // 0 when the deck is written or the player leaves, 1 when the input ends early or a file error
  // stops the run.
  int status;
  Files after;  // every file in the folder at the end
};

// Runs the cases one by one. The checks are EXPECT and not ASSERT, so one failing case still lets
// its other checks and the later cases run, and the trace names the case by its label.
void run_cases(const std::vector<DialogueCase>& cases) {
  for (const DialogueCase& c : cases) {
    SCOPED_TRACE(c.label);
    // A new folder for each case: a D.DEK left by one case would make the next one ask about
    // overwriting.
    TempFolder folder;
    make_files(folder, c.before);
    RunResult run = tk::testing::run_program("tkdkgen", folder.path(), c.input);
    EXPECT_EQ(run.output, c.transcript);
    EXPECT_EQ(run.status, c.status);
    // Comparing the whole listing catches a stray file as well as wrong bytes in the expected one.
    EXPECT_EQ(folder_contents(folder), c.after);
  }
}

// A refused number brings back the whole seed question, while text that is no number repeats only
// its "Enter Number:" line after "Redo from start". Both limits are themselves allowed: 32768 and
// -32768 give decks, 32768.5 and -32768.5 do not.
TEST(GeneratorTest, SeedDialogue) {
  const std::string named = name_question("D.DEK");
  run_cases({
      {"zero, then stay",
       {},
       "0\nn\n2\nD.DEK\n",
       banner() + seed_question("0") + seed_not_entered("n") + seed_question("2") + named +
           final_message("D.DEK", " 2 "),
       0,
       {{"D.DEK", deck_file("D.DEK", 2, " 2 ")}}},
      {"empty, -0 and 0.0 all count as no number",
       {},
       "\nN\n-0\nn\n0.0\nn\n1.5\nD.DEK\n",
       banner() + seed_question("") + seed_not_entered("N") + seed_question("-0") +
           seed_not_entered("n") + seed_question("0.0") + seed_not_entered("n") +
           seed_question("1.5") + named + final_message("D.DEK", " 1.5 "),
       0,
       {{"D.DEK", deck_file("D.DEK", 1.5, " 1.5 ")}}},
      {"out of range above, below and by a fraction",
       {},
       "32769\n-32768.5\n32768.5\n32768\nD.DEK\n",
       banner() + seed_question("32769") + seed_out_of_range(" 32769 ") +
           seed_question("-32768.5") + seed_out_of_range("-32768.5 ") + seed_question("32768.5") +
           seed_out_of_range(" 32768.5 ") + seed_question("32768") + named +
           final_message("D.DEK", " 32768 "),
       0,
       {{"D.DEK", deck_file("D.DEK", 32768, " 32768 ")}}},
      {"lower bound",
       {},
       "-32768\nD.DEK\n",
       banner() + seed_question("-32768") + named + final_message("D.DEK", "-32768 "),
       0,
       {{"D.DEK", deck_file("D.DEK", -32768, "-32768 ")}}},
      {"more digits than the Number line holds: the deck of the number as the line reads",
       {},
       "-2768.9999999999996\nD.DEK\n",
       banner() + seed_question("-2768.9999999999996") + named + final_message("D.DEK", "-2769 "),
       0,
       {{"D.DEK", deck_file("D.DEK", -2769, "-2769 ")}}},
      {"not a number is asked again",
       {},
       "abc\n-2.5\nD.DEK\n",
       banner() + "Input a Number between 32768 and -32768. Decimal Numbers are Allowed.\n\n" +
           "Enter Number: abc\n\nRedo from start\nEnter Number: -2.5\n" + named +
           final_message("D.DEK", "-2.5 "),
       0,
       {{"D.DEK", deck_file("D.DEK", -2.5, "-2.5 ")}}},
  });
  // Every answer but N leaves, and no file is written.
  std::vector<DialogueCase> leaving_cases;
  // Only a lone N or n stays at this question. "no" leaves here, although the overwrite question
  // takes the same word as a refusal.
  const std::pair<const char*, const char*> answers[] = {{"leave with Y", "Y"},
                                                         {"leave with y", "y"},
                                                         {"leave with no", "no"},
                                                         {"leave with x", "x"},
                                                         {"leave with an empty answer", ""}};
  for (const auto& [label, answer] : answers) {
    // The std::string around the first literal is needed: `answer` is a plain pointer, and a
    // literal and a pointer cannot be joined with +.
    leaving_cases.push_back({label,
                             {},
                             std::string("0\n") + answer + "\n",
                             banner() + seed_question("0") + seed_not_entered(answer) + leaving(),
                             0,
                             {}});
  }
  run_cases(leaving_cases);
}

TEST(GeneratorTest, NameDialogue) {
  const std::string start = banner() + seed_question("1");
  // Serves only the cases that type GAME1.DEK. The typed name stands in the deck file's File Name
  // line, so another spelling, even game1.dek, needs its own deck_file().
  const std::string deck = deck_file("GAME1.DEK", 1, " 1 ");
  // Blanks around a name are dropped, and a name of blanks alone counts as empty. In the long name
  // case the prompt takes 53 columns, so 27 characters of the name fit before the echo wraps. In
  // the final message "The Deckfile <" and the 30-character name fill 44 columns, and the text
  // after them needs more than the 36 left.
  run_cases({
      {"empty name, then stay",
       {},
       "1\n\nn\nGAME1.DEK\n",
       start + name_question("") + name_missing("n") + name_question("GAME1.DEK") +
           final_message("GAME1.DEK", " 1 "),
       0,
       {{"GAME1.DEK", deck}}},
      {"empty name, then leave",
       {},
       "1\n\ny\n",
       start + name_question("") + name_missing("y") + leaving(),
       0,
       {}},
      {"blank name, then leave with an empty answer",
       {},
       "1\n   \n\n",
       start + name_question("   ") + name_missing("") + leaving(),
       0,
       {}},
      {"lower case and blanks: the file as typed, messages upper-cased",
       {},
       "1\n  game1.dek  \n",
       start + name_question("  game1.dek  ") + final_message("GAME1.DEK", " 1 "),
       0,
       {{"game1.dek", deck_file("game1.dek", 1, " 1 ")}}},
      {"a quoted name may hold a comma",
       {},
       "1\n\"a,b.dek\"\n",
       start + name_question("\"a,b.dek\"") + final_message("A,B.DEK", " 1 "),
       0,
       {{"a,b.dek", deck_file("a,b.dek", 1, " 1 ")}}},
      {"a comma outside quotes is asked again",
       {},
       "1\nDECK,1\nD.DEK\n",
       start + name_question("DECK,1") + "\nRedo from start\n" +
           "Enter the Name of the DeckFile You Wish to Create: ? D.DEK\n" +
           final_message("D.DEK", " 1 "),
       0,
       {{"D.DEK", deck_file("D.DEK", 1, " 1 ")}}},
      {"long name: each text of the final message fits on its own",
       {},
       "1\nabcdefghijklmnopqrstuvwxyz.dek\n",
       start +
           " \nEnter the Name of the DeckFile You Wish to Create: ? abcdefghijklmnopqrstuvwxyz.\n" +
           "dek\n\f\nThe Deckfile <ABCDEFGHIJKLMNOPQRSTUVWXYZ.DEK\n> has been Created Using " +
           "the Number:  1 \n" + closing_banner(),
       0,
       {{"abcdefghijklmnopqrstuvwxyz.dek", deck_file("abcdefghijklmnopqrstuvwxyz.dek", 1, " 1 ")}}},
  });
}

TEST(GeneratorTest, ExistingFile) {
  const std::string start = banner() + seed_question("1") + name_question("game1.dek");
  const std::string deck = deck_file("game1.dek", 1, " 1 ");
  // The old bytes cannot be mistaken for a deck, so the listing after the run tells a kept file
  // from an overwritten one.
  const Files before = {{"game1.dek", "old\r\n"}};
  std::vector<DialogueCase> cases = {
      {"n: the name is asked again after a clear",
       before,
       "1\ngame1.dek\nn\nOTHER.DEK\n",
       start + file_exists("GAME1.DEK", "n") + "\f" + name_question("OTHER.DEK") +
           final_message("OTHER.DEK", " 1 "),
       0,
       {{"game1.dek", "old\r\n"}, {"OTHER.DEK", deck_file("OTHER.DEK", 1, " 1 ")}}},
      {"n, then leave", before, "1\ngame1.dek\nN\n\ny\n",
       start + file_exists("GAME1.DEK", "N") + "\f" + name_question("") + name_missing("y") +
           leaving(),
       0, before},
  };
  // Overwriting does not need a Y: these answers, "x" among them, all replace the file because
  // none of them says no.
  for (const char* answer : {"y", "Y", "x", "yes", "\"  y\""}) {
    cases.push_back({"overwrite",
                     before,
                     std::string("1\ngame1.dek\n") + answer + "\n",
                     start + file_exists("GAME1.DEK", answer) + final_message("GAME1.DEK", " 1 "),
                     0,
                     {{"game1.dek", deck}}});
  }
  // An answer that says no keeps the file as N does, whatever follows its N.
  for (const char* answer : {"no", "No", "nope", "\"  no\""}) {
    // Once the file is kept the name is asked again, so the input goes on with an empty name and a
    // y to leave with status 0 instead of running out. The quoted answer shows that blanks inside
    // the quotes do not hide the N.
    cases.push_back({"kept", before, std::string("1\ngame1.dek\n") + answer + "\n\ny\n",
                     start + file_exists("GAME1.DEK", answer) + "\f" + name_question("") +
                         name_missing("y") + leaving(),
                     0, before});
  }
  // An empty answer, blanks or two double quotes, is no answer: the question comes again.
  cases.push_back(
      {"empty answers asked again, then n", before, "1\ngame1.dek\n\n   \n\"\"\nn\n\ny\n",
       start + file_exists("GAME1.DEK", "") + "Do You Want to Overwrite It? (Y or N):    \n" +
           "Do You Want to Overwrite It? (Y or N): \"\"\n" +
           "Do You Want to Overwrite It? (Y or N): n\n" + "\f" + name_question("") +
           name_missing("y") + leaving(),
       0, before});
  // After an empty answer only the question's own line is repeated, without a clear and without
  // the exists message.
  cases.push_back({"empty answer asked again, then y",
                   before,
                   "1\ngame1.dek\n\ny\n",
                   start + file_exists("GAME1.DEK", "") +
                       "Do You Want to Overwrite It? (Y or N): y\n" +
                       final_message("GAME1.DEK", " 1 "),
                   0,
                   {{"game1.dek", deck}}});
  run_cases(cases);
}

// Names that reach the right edge of the screen: each text of the exists message and of the
// final message moves to a new line only when it does not fit on its own, and a text that ends
// exactly at column 80 is followed by one line end. The echoed name wraps at column 80.
TEST(GeneratorTest, LongNamesMoveTextByText) {
  struct LongNameCase {
    const char* label;
    std::string name;
    std::string exists_lines;  // the exists message as the screen shows it
    std::string final_lines;   // the final message's lines
  };
  // The lengths count the four characters of ".dek". "The Deckfile <" takes 14 columns, so 66 more
  // end at column 80 and 70 no longer fit. "File " takes 5: with 66 characters " Exists." ends at
  // column 79, with 70 it would reach 83 and moves down, and 75 end exactly at column 80.
  const std::string n66 = std::string(62, 'e') + ".dek";
  const std::string n70 = std::string(66, 'd') + ".dek";
  const std::string n75 = std::string(71, 'f') + ".dek";
  const std::string u66 = std::string(62, 'E') + ".DEK";
  const std::string u70 = std::string(66, 'D') + ".DEK";
  const std::string u75 = std::string(71, 'F') + ".DEK";
  const std::string created = "> has been Created Using the Number:  1 \n";
  const std::vector<LongNameCase> cases = {
      {"66 characters: the final message's name ends at column 80", n66,
       "File " + u66 + " Exists.\n", "The Deckfile <" + u66 + "\n" + created},
      {"70 characters", n70, "File " + u70 + "\n Exists.\n",
       "The Deckfile <\n" + u70 + "\n" + created},
      {"75 characters: the exists message's name ends at column 80", n75,
       "File " + u75 + "\n Exists.\n", "The Deckfile <\n" + u75 + "\n" + created},
  };
  std::vector<DialogueCase> runs;
  for (const LongNameCase& c : cases) {
    // The prompt fills 53 columns and leaves 27 for the name. The rest, at most 48 characters
    // here, fits on one line; a name of 107 characters would reach the right edge a second time,
    // which this split does not show.
    std::string echoed = " \nEnter the Name of the DeckFile You Wish to Create: ? " +
                         c.name.substr(0, 27) + "\n" + c.name.substr(27) + "\n";
    // The old file under the same name and the y make one run show both messages. The wrapping
    // touches only the screen: the deck file holds the name unbroken.
    runs.push_back({c.label,
                    {{c.name, "old\r\n"}},
                    "1\n" + c.name + "\ny\n",
                    banner() + seed_question("1") + echoed + "\f\n" + c.exists_lines +
                        "\nDo You Want to Overwrite It? (Y or N): y\n" + "\f\n" + c.final_lines +
                        closing_banner(),
                    0,
                    {{c.name, deck_file(c.name, 1, " 1 ")}}});
  }
  run_cases(runs);
}

// Each input stops just before the answer under test. The last prompt is written out because the
// question helpers also add an echoed answer. An empty line is still an answer: "1\n\n" gives an
// empty name and ends only at the question after it.
TEST(GeneratorTest, EndOfInputAtEachQuestionStops) {
  const std::string start = banner() + seed_question("1");
  // An upper-case name, so the exists message shows it just as it was typed.
  const Files existing = {{"X", "old\r\n"}};
  run_cases({
      {"number",
       {},
       "",
       banner() +
           "Input a Number between 32768 and -32768. Decimal Numbers are Allowed.\n\n"
           "Enter Number: " +
           kBreak,
       1,
       {}},
      {"leave after no number",
       {},
       "0\n",
       banner() + seed_question("0") +
           "\f\nYou Did Not Enter a Number.\n\nDo You Want to Leave the Program, (Y or N): ? " +
           kBreak,
       1,
       {}},
      {"name",
       {},
       "1\n",
       start + " \nEnter the Name of the DeckFile You Wish to Create: ? " + kBreak,
       1,
       {}},
      {"leave after no name",
       {},
       "1\n\n",
       start + name_question("") +
           "\f\nYou Did Not Enter a File Name.\n\nDo You Want to Leave the Program, (Y or N): ? " +
           kBreak,
       1,
       {}},
      {"overwrite", existing, "1\nX\n",
       start + name_question("X") +
           "\f\nFile X Exists.\n\nDo You Want to Overwrite It? (Y or N): " + kBreak,
       1, existing},
  });
}

TEST(GeneratorTest, FileErrorsAreReportedAndStop) {
  const std::string start = banner() + seed_question("1");
  const std::string stop = "Hit any key to return to system\n";
  // The error follows the name at once, without a clear. For the folder there is no overwrite
  // question either, and it is still there afterwards. The stop line speaks of a key, but the
  // input is already used up and the run still ends with status 1.
  run_cases({
      {"missing folder",
       {},
       "1\nnofolder/x.dek\n",
       start + name_question("nofolder/x.dek") + "Unrecoverable error-- 76 \n" + stop,
       1,
       {}},
      {"a folder where the file should be",
       {{"sub", kFolderMark}},
       "1\nsub\n",
       start + name_question("sub") + "Unrecoverable error-- 75 \n" + stop,
       1,
       {{"sub", kFolderMark}}},
  });
  // The existence test finds no file behind the dangling link (53), but writing through it
  // fails as well: only the test's 53 leads to the writing. Windows's C runtime makes no links.
  if (!tk::testing::makes_symbolic_links()) return;
  // The link points into a folder that does not exist, so no file can be created through it.
  // folder_contents() looks for links before anything else and lists the target's text, which is
  // how the dangling link can be compared after the run.
  run_cases({
      {"file not found while writing",
       {{"x", kLinkMark + "nofolder/y"}},
       "1\nx\n",
       start + name_question("x") + "Unrecoverable error-- 53 \n" + stop,
       1,
       {{"x", kLinkMark + "nofolder/y"}}},
  });
}

}  // namespace
}  // namespace tk::generator
