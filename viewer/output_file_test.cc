// The viewer's card output file: the transcript and the files that each way through its dialogue
// leaves, a full list, a write that fails, and long names.

#include "viewer/output_file.h"

#include <filesystem>
#include <map>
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

// The same bytes are written before each run and compared after it, so a viewer that touched the
// deck file would fail the test. The input types small.dek, while messages and the file header
// show kDeck, because the viewer upper-cases a file name only for display.
const std::string kDeckBytes = small_deck_file("\r\n");
const std::string kDeck = "SMALL.DEK";
// Ends with its own line end, so the extra "\r\n" after it in the append cases is an empty line
// that the append puts before the new cards, not the end of this line.
const std::string kOld = "old line\r\n";
// Expected at the start of a new or overwritten card output file; the append cases leave it out.
const std::string kHeader = file_header(kDeck);
// Stops at the question. Each case adds the echoed answer and its line end, since the transcript
// shows what was typed.
const std::string kQuitChoice =
    "\nYou Must Enter Either A, O, or F. Do You Want to Quit? (Y or N) ";

// One run: the answers typed, one per line, the whole transcript they must give, and the files
// left behind. The name becomes part of the test's name.
struct FileCase {
  const char* name;
  std::string input;
  std::string expected;
  // Every file of the folder after the run but the deck file, which never changes.
  std::map<std::string, std::string> files;
};

// Empty, because each case builds its own folder in the test body and shares nothing with the
// others.
class ViewerCardOutputFile : public ::testing::TestWithParam<FileCase> {};

// The card output file dialogue and the file that each way through it leaves; the folder
// starts with the deck file and old.tk.
TEST_P(ViewerCardOutputFile, TranscriptAndFiles) {
  const FileCase& c = GetParam();
  TempFolder folder;
  folder.write("small.dek", kDeckBytes);
  folder.write("old.tk", kOld);

  tk::testing::RunResult result = run_program("tkdkview", folder.path(), c.input);

  EXPECT_EQ(result.output, c.expected);
  EXPECT_EQ(result.status, 0);
  std::map<std::string, std::string> files;
  // The viewer opens a file under the name as typed and shows it in capitals, so old.tk and
  // My.Cards are looked for in both forms: a file made under the shown name would add an entry and
  // fail the comparison. Only names in this list are seen, so a new case that leaves a file under
  // another name must add it here.
  for (const char* name : {"CARDS.TK", "old.tk", "OLD.TK", "My.Cards", "MY.CARDS", "new.tk"})
    if (folder.exists(name)) files[name] = folder.read(name);
  EXPECT_EQ(files, c.files);
  EXPECT_EQ(folder.read("small.dek"), kDeckBytes);
}

// The transcript from the opening screen to the echoed output type. The type is passed as typed,
// so "F" and "f" give different texts though both choose file mode.
std::string file_start(const std::string& type) {
  return start("small.dek", kDeck, type);
}

// In DefaultNewFile the answers are the deck file, f, an empty name that selects CARDS.TK, three
// card references, and an empty answer that finishes. The count is 3 because the note for the
// missing 300 is a list entry like a found card. On the screen file mode says "not in", in the
// file "Not in". The flag of next_prompt is true in both mode, whose output type becomes "S" at
// the first lookup. QuitAtFirstPromptWritesNothing shows that choosing overwrite leaves the old
// file whole until cards are written. In MissingFolderStartsOver, error 76 comes already at the
// existence test.
INSTANTIATE_TEST_SUITE_P(
    Cases, ViewerCardOutputFile,
    ::testing::Values(
        FileCase{
            "DefaultNewFile",
            "small.dek\nf\n\n201\n300\na1h\n\n",
            file_start("f") + output_file_prompt("") + will_be_used("CARDS.TK") +
                first_prompt("201") + found("201") + next_prompt("300", false) +
                "\n300 not in SMALL.DEK.\n\n" + next_prompt("a1h", false) + found("A1H") +
                next_prompt("", false) + written(3, "CARDS.TK") + closing(),
            {{"CARDS.TK", kHeader + joined({kLine201, "300 Not in SMALL.DEK.", kLine280}, "\r\n")},
             {"old.tk", kOld}}},
        FileCase{"FirstLookupNotFound",
                 "small.dek\nF\n\n300\n\n",
                 file_start("F") + output_file_prompt("") + will_be_used("CARDS.TK") +
                     first_prompt("300") + "\n300 not in SMALL.DEK.\n\n" + next_prompt("", false) +
                     written(1, "CARDS.TK") + closing(),
                 {{"CARDS.TK", kHeader + "300 Not in SMALL.DEK.\r\n"}, {"old.tk", kOld}}},
        FileCase{"TypedNewNameKeepsItsCase",
                 "small.dek\nf\nMy.Cards\n201\n\n",
                 file_start("f") + output_file_prompt("My.Cards") + will_be_used("MY.CARDS") +
                     first_prompt("201") + found("201") + next_prompt("", false) +
                     written(1, "MY.CARDS") + closing(),
                 {{"My.Cards", kHeader + kLine201 + "\r\n"}, {"old.tk", kOld}}},
        FileCase{"ExistingAppended",
                 "small.dek\nf\nold.tk\na\n201\n\n",
                 file_start("f") + output_file_prompt("old.tk") + already_exists("OLD.TK", "a") +
                     first_prompt("201") + found("201") + next_prompt("", false) +
                     written(1, "OLD.TK") + closing(),
                 {{"old.tk", kOld + "\r\n" + kLine201 + "\r\n"}}},
        FileCase{"ExistingOverwritten",
                 "small.dek\nf\nold.tk\nO\n201\n\n",
                 file_start("f") + output_file_prompt("old.tk") + already_exists("OLD.TK", "O") +
                     first_prompt("201") + found("201") + next_prompt("", false) +
                     written(1, "OLD.TK") + closing(),
                 {{"old.tk", kHeader + kLine201 + "\r\n"}}},
        FileCase{"ExistingThenAnotherName",
                 "small.dek\nf\nold.tk\nf\nnew.tk\n201\n\n",
                 file_start("f") + output_file_prompt("old.tk") + already_exists("OLD.TK", "f") +
                     output_file_prompt("new.tk") + will_be_used("NEW.TK") + first_prompt("201") +
                     found("201") + next_prompt("", false) + written(1, "NEW.TK") + closing(),
                 {{"new.tk", kHeader + kLine201 + "\r\n"}, {"old.tk", kOld}}},
        FileCase{"OtherChoiceNoThenQuit",
                 "small.dek\nf\nold.tk\nx\nN\n\nY\n",
                 file_start("f") + output_file_prompt("old.tk") + already_exists("OLD.TK", "x") +
                     kQuitChoice + "N\n" + already_exists("OLD.TK", "") + kQuitChoice + "Y\n" +
                     closing(),
                 {{"old.tk", kOld}}},
        FileCase{"OtherChoiceOtherAnswerEnds",
                 "small.dek\nf\nold.tk\nappend\nn o\n",
                 file_start("f") + output_file_prompt("old.tk") +
                     already_exists("OLD.TK", "append") + kQuitChoice + "n o\n" + closing(),
                 {{"old.tk", kOld}}},
        FileCase{"QuitAtFirstPromptWritesNothing",
                 "small.dek\nf\nold.tk\no\n\ny\n",
                 file_start("f") + output_file_prompt("old.tk") + already_exists("OLD.TK", "o") +
                     first_prompt("") +
                     "\nYour Did Not Enter a Card Number!. Do You Want to Quit (Y or N): y\n" +
                     closing(),
                 {{"old.tk", kOld}}},
        FileCase{
            "BothMode",
            "small.dek\nb\n\n201\n300\na1h\n\n",
            file_start("b") + output_file_prompt("") + will_be_used("CARDS.TK") +
                first_prompt("201") + list(kDeck, {kLine201}) + next_prompt("300", true) +
                "\n300 Not in SMALL.DEK.\n\n" + next_prompt("a1h", true) +
                list(kDeck, {kLine201, "300 Not in SMALL.DEK.", kLine280}) + next_prompt("", true) +
                written(3, "CARDS.TK") + closing(),
            {{"CARDS.TK", kHeader + joined({kLine201, "300 Not in SMALL.DEK.", kLine280}, "\r\n")},
             {"old.tk", kOld}}},
        FileCase{"BothModeFromTheSecondTypeQuestion",
                 "small.dek\n?\nB\nold.tk\nA\n201\n\n",
                 file_start("?") + kClear + "\nYou Did Not Enter an Output Type.\n\n" +
                     "Enter S (Screen), F (File), B (Both), or Q (Quit): B\n" +
                     output_file_prompt("old.tk") + already_exists("OLD.TK", "A") +
                     first_prompt("201") + list(kDeck, {kLine201}) + next_prompt("", true) +
                     written(1, "OLD.TK") + closing(),
                 {{"old.tk", kOld + "\r\n" + kLine201 + "\r\n"}}},
        FileCase{"MissingFolderStartsOver",
                 "small.dek\nf\nnofolder/x.tk\n\n\ny\n",
                 file_start("f") + output_file_prompt("nofolder/x.tk") +
                     "Unrecoverable error-- 76 \n\nHit Any Key To Continue: \n" + opening() +
                     deck_prompt("") +
                     "\nYou Did Not Enter a File Name. Do You Want To Quit the Program? (Y or N) " +
                     "y\n" + closing(),
                 {{"old.tk", kOld}}}),
    [](const ::testing::TestParamInfo<FileCase>& test) { return test.param.name; });

// Both the expected transcript and the expected file are computed from these fields, so a case
// gives only the output type and how the file is chosen.
struct FullListCase {
  const char* name;
  std::string type;
  // Each answer carries its line end: "\n" alone is the empty answer for the default file,
  // "old.tk\nA\n" a name and then the choice.
  std::string file_answer;  // the answers that name the card output file
  std::string dialogue;     // the output file dialogue as shown
  // The name on disk, used to read the result; outname is the capitals form that the closing
  // message shows.
  std::string file_name;
  std::string outname;
  // Selects the expected bytes: old text kept and no header, or a header and no old text.
  bool append;
};

class ViewerFullList : public ::testing::TestWithParam<FullListCase> {};

// Thirteen lookups with a card output file: the eleventh writes the ten entries and starts the
// list again, the finish writes the last three and the message counts them.
TEST_P(ViewerFullList, ThirteenLookups) {
  const FullListCase& c = GetParam();
  TempFolder folder;
  folder.write("small.dek", kDeckBytes);
  folder.write("old.tk", kOld);
  // Both mode shows the whole list after each found card; file mode shows only a line for the card
  // just found.
  bool screen = c.type == "b";

  std::string input = "small.dek\n" + c.type + "\n" + c.file_answer;
  std::string expected = file_start(c.type) + c.dialogue;
  // `all` gathers the lines for the file over the whole run, while `shown` follows the viewer's
  // list in memory, which starts again after ten.
  std::vector<std::string> all;
  std::vector<std::string> shown;
  for (int lookup = 1; lookup <= 13; ++lookup) {
    // Odd lookups ask for 201 and even ones for a1h, so neighbouring entries differ and a lost,
    // doubled or swapped line changes the expected text. Both cards are in the deck, so no
    // not-found note comes in.
    bool odd = lookup % 2 == 1;
    std::string answer = odd ? "201" : "a1h";
    input += answer + "\n";
    expected += lookup == 1 ? first_prompt(answer) : next_prompt(answer, screen);
    all.push_back(odd ? kLine201 : kLine280);
    // Cleared before the new entry goes in, not after the tenth: lookup 10 still shows ten
    // entries, and lookup 11 shows one.
    if (shown.size() == 10) shown.clear();
    shown.push_back(all.back());
    expected += screen ? list(kDeck, shown) : found(odd ? "201" : "A1H");
  }
  input += "\n";
  // The count is 3, not 13, because the message counts only the entries of the last write: 13
  // lookups less the ten written at the eleventh.
  expected += next_prompt("", screen) + written(3, c.outname) + closing();
  std::vector<std::string> first(all.begin(), all.begin() + 10);
  std::vector<std::string> last(all.begin() + 10, all.end());
  // With append, each of the two writes puts an empty line first, so the file is the old line, an
  // empty line, ten cards, an empty line, three cards. With a new or overwritten file the second
  // write follows on directly, with no second header and no gap.
  std::string file = c.append
                         ? kOld + "\r\n" + joined(first, "\r\n") + "\r\n" + joined(last, "\r\n")
                         : kHeader + joined(all, "\r\n");

  tk::testing::RunResult result = run_program("tkdkview", folder.path(), input);

  EXPECT_EQ(result.output, expected);
  EXPECT_EQ(folder.read(c.file_name), file);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ViewerFullList,
    ::testing::Values(FullListCase{"NewFile", "f", "\n",
                                   output_file_prompt("") + will_be_used("CARDS.TK"), "CARDS.TK",
                                   "CARDS.TK", false},
                      FullListCase{"Append", "f", "old.tk\nA\n",
                                   output_file_prompt("old.tk") + already_exists("OLD.TK", "A"),
                                   "old.tk", "OLD.TK", true},
                      FullListCase{"Overwrite", "f", "old.tk\nO\n",
                                   output_file_prompt("old.tk") + already_exists("OLD.TK", "O"),
                                   "old.tk", "OLD.TK", false},
                      FullListCase{"Both", "b", "\n",
                                   output_file_prompt("") + will_be_used("CARDS.TK"), "CARDS.TK",
                                   "CARDS.TK", false},
                      FullListCase{"BothAppend", "b", "old.tk\na\n",
                                   output_file_prompt("old.tk") + already_exists("OLD.TK", "a"),
                                   "old.tk", "OLD.TK", true}),
    [](const ::testing::TestParamInfo<FullListCase>& test) { return test.param.name; });

// A card output file behind a link to a missing folder: the existence test finds no file (53,
// a new file), but the write fails with 53 as well, and that one is unrecoverable: the viewer
// starts over, at the finish and at the write of a full list alike, and creates nothing.
struct WriteFailsCase {
  const char* name;
  int lookups;  // before the empty answer; the eleventh writes the full list
  // True when the list is still short of full and the write comes with the empty answer; false
  // when a lookup triggers it.
  bool fails_at_finish;
};

class ViewerOutputWriteFails : public ::testing::TestWithParam<WriteFailsCase> {};

TEST_P(ViewerOutputWriteFails, FileNotFoundStartsOver) {
  const WriteFailsCase& c = GetParam();
  // A link that points nowhere is the file that vanishes; Windows's C runtime makes none.
  if (!tk::testing::makes_symbolic_links()) GTEST_SKIP() << "no symbolic links on this system";
  TempFolder folder;
  folder.write("small.dek", kDeckBytes);
  // The target is relative to the link's own folder, and nofolder is never made, so opening
  // through the link finds nothing although the link itself exists.
  std::filesystem::create_symlink("nofolder/cards", folder.file("gone.tk"));

  std::string input = "small.dek\nf\ngone.tk\n";
  // No question about appending or overwriting is expected, since the existence test takes the
  // dangling link for a new file.
  std::string expected = file_start("f") + output_file_prompt("gone.tk") + will_be_used("GONE.TK");
  for (int lookup = 1; lookup <= c.lookups; ++lookup) {
    input += "201\n";
    expected += lookup == 1 ? first_prompt("201") : next_prompt("201", false);
    // The eleventh lookup gets its prompt but no found text: the full list is written first, and
    // that write raises the error.
    if (lookup <= 10) expected += found("201");
  }
  // Only the finish case needs the empty answer. In the full-list case the error has already come,
  // and an extra empty line would answer the "Hit Any Key" question and shift every later answer
  // by one.
  if (c.fails_at_finish) {
    input += "\n";
    expected += next_prompt("", false);
  }
  // "ok" answers the "Hit Any Key" question, the empty line is the deck file name after the start
  // over, and y then quits.
  input += "ok\n\ny\n";
  expected +=
      "Unrecoverable error-- 53 \n\nHit Any Key To Continue: ok\n" + opening() + deck_prompt("") +
      "\nYou Did Not Enter a File Name. Do You Want To Quit the Program? (Y or N) y\n" + closing();

  tk::testing::RunResult result = run_program("tkdkview", folder.path(), input);

  EXPECT_EQ(result.output, expected);
  EXPECT_EQ(result.status, 0);
  EXPECT_FALSE(std::filesystem::exists(folder.file("nofolder")));
  // The link is read, not followed, to show that the viewer neither replaced it with a real file
  // nor changed its target.
  EXPECT_EQ(std::filesystem::read_symlink(folder.file("gone.tk")), "nofolder/cards");
  EXPECT_EQ(folder.read("small.dek"), kDeckBytes);
}

// Two lookups leave the list short of its ten entries, so the finish makes the first write; eleven
// is the smallest number that makes a lookup write.
INSTANTIATE_TEST_SUITE_P(Cases, ViewerOutputWriteFails,
                         ::testing::Values(WriteFailsCase{"AtTheFinish", 2, true},
                                           WriteFailsCase{"AtTheFullList", 11, false}),
                         [](const ::testing::TestParamInfo<WriteFailsCase>& test) {
                           // GoogleTest builds the test name from this, so the case names must be
                           // unique and hold only letters and digits.
                           return test.param.name;
                         });

// A deck file name and a card output file name of 70 characters each: every text of a message
// moves to a new line only when it does not fit on its own, a list entry longer than the screen
// line goes on at the start of the next one, and the card output file holds every line whole.
TEST(ViewerLongNames, MessagesMoveTextByText) {
  TempFolder folder;
  const std::string deck_name = std::string(66, 'd') + ".dek";
  const std::string deck = std::string(66, 'D') + ".DEK";
  const std::string out_name = std::string(67, 'o') + ".tk";
  const std::string outname = std::string(67, 'O') + ".TK";
  folder.write(deck_name, kDeckBytes);
  // Without a full stop, unlike the next note: in both mode a card missing at the first card
  // prompt is noted without one, at later prompts with one.
  const std::string first_note = "300 Not in " + deck;        // 81 characters
  const std::string later_note = "301 Not in " + deck + ".";  // 82 characters
  // "CARDS From Deckfile <" takes 21 columns, and 21 + 70 is over 80, so the deck name starts a
  // new line; the ">" still fits after it.
  const std::string header = kClear + "CARDS From Deckfile <\n" + deck + ">\n\n";

  tk::testing::RunResult result = run_program(
      "tkdkview", folder.path(), deck_name + "\nb\n" + out_name + "\n300\n201\n301\na1h\n\n");

  // The breaks follow from 80 columns. The deck prompt takes 34, so 46 characters of the echoed
  // name fit; the output file prompt's last line takes 40, so 40 fit. Echoed answers and long list
  // entries are split at the edge, while a message text moves whole: "File " and the name make 75
  // and stay together, but "301 Not in " and the name make 81, so the name moves down. A missing
  // card shows only its message; the list comes again with the next found card. The final count of
  // 4 is two cards and two notes.
  std::string expected =
      opening() + "Please Enter Your Deck File Name: " + deck_name.substr(0, 46) + "\n" +
      deck_name.substr(46) + "\n\n" + "\nThe DeckFile Being Used Is < \n" + deck +
      " > for \nTalvek.\n" + output_type("b") + kClear +
      "Enter the File Name for Card Output or\n" +
      "or Return for Default File <CARDS.TK> : " + out_name.substr(0, 40) + "\n" +
      out_name.substr(40) + "\n" + "\nFile " + outname + "\n Will be Used for Card Data.\n" +
      first_prompt("300") + "\n300 Not in Deckfile \n" + deck + ".\n\n" + next_prompt("201", true) +
      header + first_note.substr(0, 80) + "\n" + first_note.substr(80) + "\n" + kLine201 + "\n\n" +
      next_prompt("301", true) + "\n301 Not in \n" + deck + ".\n\n" + next_prompt("a1h", true) +
      header + first_note.substr(0, 80) + "\n" + first_note.substr(80) + "\n" + kLine201 + "\n" +
      later_note.substr(0, 80) + "\n" + later_note.substr(80) + "\n" + kLine280 + "\n\n" +
      next_prompt("", true) + "\n 4 Cards Have Been Written to \n" + outname + ".\n" + closing();
  EXPECT_EQ(result.output, expected);
  EXPECT_EQ(result.status, 0);
  // The file is read under its typed lower-case name, and its header and notes carry the deck name
  // in capitals. The 81 and 82 character notes are unbroken here, as wrapping belongs to the
  // screen alone.
  EXPECT_EQ(folder.read(out_name),
            file_header(deck) + joined({first_note, kLine201, later_note, kLine280}, "\r\n"));
  EXPECT_EQ(folder.read(deck_name), kDeckBytes);
}

}  // namespace
}  // namespace tk::viewer
