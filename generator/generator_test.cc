#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "generator/catalogue.h"
#include "generator/shuffle.h"
#include "tests/run_program.h"
#include "tests/screens.h"

namespace tk::generator {
namespace {

using tk::testing::FileSizeLimit;
using tk::testing::RunOptions;
using tk::testing::RunResult;
using tk::testing::TempFolder;
using Files = std::map<std::string, std::string>;

// In the folder listings, a folder and a symbolic link (followed by its target) stand as
// these texts instead of their contents.
const std::string kFolderMark = "<folder>";
const std::string kLinkMark = "<link>";

using namespace screens;
using tk::testing::kBreak;

std::string seed_not_entered(const std::string& answer) {
  return "\f\nYou Did Not Enter a Number.\n\nDo You Want to Leave the Program, (Y or N): ? " +
         answer + "\n\n";
}

std::string seed_out_of_range(const std::string& shown) {
  return "\fYou Entered: " + shown + "\n\nNumber must be between 32768 and -32768.\n\n";
}

std::string name_missing(const std::string& answer) {
  return "\f\nYou Did Not Enter a File Name.\n\nDo You Want to Leave the Program, (Y or N): ? " +
         answer + "\n";
}

std::string file_exists(const std::string& shown, const std::string& answer) {
  return "\f\nFile " + shown + " Exists.\n\nDo You Want to Overwrite It? (Y or N): " + answer +
         "\n";
}

std::string leaving() {
  return "\f" + closing_banner();
}

// The deck file that `seed` must give, built from the catalogue and the shuffle (both checked
// on their own); `number` is the seed's text as the file shows it.
std::string deck_file(const std::string& name, double seed, const std::string& number) {
  DeckArray deck = shuffled_deck(seed);
  std::string file = "\r\n";
  file += "PN  Type                           RN     1 2b  3 4c 5o  6 7w  8  9  0r     #\r\n";
  file += std::string(78, '-') + "\r\n";
  for (int card = 1; card <= kCardCount; ++card) {
    file += std::to_string(200 + deck[card - 1]) + " " + std::string(catalogue_line(card)) + "\r\n";
  }
  file += "\r\nCoTkDeCk\r\n\r\n";
  file += "File Name =   " + name + "\r\n";
  file += "Number =      " + number + "\r\n";
  return file;
}

// Every file under the folder, subfolders included, by its path inside the folder.
Files folder_contents(const TempFolder& folder) {
  Files files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
    std::string name = entry.path().lexically_relative(folder.path()).string();
    if (entry.is_symlink()) {
      files[name] = kLinkMark + std::filesystem::read_symlink(entry.path()).string();
    } else {
      files[name] = entry.is_directory() ? kFolderMark : folder.read(name);
    }
  }
  return files;
}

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

struct DialogueCase {
  const char* label;
  Files before;  // files in the folder when the program starts
  std::string input;
  std::string transcript;  // the whole screen output
  int status;
  Files after;  // every file in the folder at the end
};

// Makes the files of a listing as folder_contents gives it.
void make_files(const TempFolder& folder, const Files& files) {
  for (const auto& [name, bytes] : files) {
    if (bytes == kFolderMark) {
      std::filesystem::create_directory(folder.file(name));
    } else if (bytes.starts_with(kLinkMark)) {
      std::filesystem::create_symlink(bytes.substr(kLinkMark.size()), folder.file(name));
    } else {
      folder.write(name, bytes);
    }
  }
}

void run_cases(const std::vector<DialogueCase>& cases) {
  for (const DialogueCase& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    make_files(folder, c.before);
    RunResult run = tk::testing::run_program("tkdkgen", folder.path(), c.input);
    EXPECT_EQ(run.output, c.transcript);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(folder_contents(folder), c.after);
  }
}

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
  const std::pair<const char*, const char*> answers[] = {{"leave with Y", "Y"},
                                                         {"leave with y", "y"},
                                                         {"leave with no", "no"},
                                                         {"leave with x", "x"},
                                                         {"leave with an empty answer", ""}};
  for (const auto& [label, answer] : answers) {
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
  const std::string deck = deck_file("GAME1.DEK", 1, " 1 ");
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
    std::string echoed = " \nEnter the Name of the DeckFile You Wish to Create: ? " +
                         c.name.substr(0, 27) + "\n" + c.name.substr(27) + "\n";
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

TEST(GeneratorTest, EndOfInputAtEachQuestionStops) {
  const std::string start = banner() + seed_question("1");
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
      // The existence test finds no file behind the dangling link (53), but writing through
      // it fails as well: only the test's 53 leads to the writing.
      {"file not found while writing",
       {{"x", kLinkMark + "nofolder/y"}},
       "1\nx\n",
       start + name_question("x") + "Unrecoverable error-- 53 \n" + stop,
       1,
       {{"x", kLinkMark + "nofolder/y"}}},
  });
}

TEST(GeneratorTest, DiskFullWhileWritingLeavesThePartialFile) {
  TempFolder folder;
  RunResult run;
  {
    FileSizeLimit limit(4096);
    run = tk::testing::run_program("tkdkgen", folder.path(), "1\nGAME1.DEK\n");
  }
  EXPECT_EQ(run.output, banner() + seed_question("1") + name_question("GAME1.DEK") +
                            "Unrecoverable error-- 61 \nHit any key to return to system\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(folder_contents(folder),
            (Files{{"GAME1.DEK", deck_file("GAME1.DEK", 1, " 1 ").substr(0, 4096)}}));
}

// An existing deck file is replaced only by a whole new one, which takes over its permission
// bits; through symbolic links the file they reach is replaced and the links stay. Where the
// folder takes no new file, or lets the new one not replace the old, it is written in place.
TEST(GeneratorTest, OverwritingReplacesTheOldDeckFileWhole) {
  enum class Setting {
    kOurFolder,
    kReadOnlyFolder,  // the program's user may write the deck file but make no file beside it
    kStickyFolder,    // anyone may make files, but the deck file belongs to another user
  };
  struct OverwriteCase {
    const char* label;
    Files before;       // the old deck file is `real`, added to these
    std::string name;   // the name typed, upper case so that the messages show it as typed
    std::string real;   // the file that holds the deck, reached through `name`
    mode_t mode;        // the permission bits of `real`
    rlim_t size_limit;  // 0: none; otherwise the disk is full before the deck is written
    Setting setting;
    Files after;  // besides `real`, which holds the old or the new deck
  };
  const std::string link = kLinkMark;
  const std::vector<OverwriteCase> cases = {
      {"plain file", {}, "GAME.DEK", "GAME.DEK", 0640, 0, Setting::kOurFolder, {}},
      {"bits beyond the creation mask",
       {},
       "GAME.DEK",
       "GAME.DEK",
       0666,
       0,
       Setting::kOurFolder,
       {}},
      {"full disk", {}, "GAME.DEK", "GAME.DEK", 0640, 8192, Setting::kOurFolder, {}},
      {"a link to the deck file",
       {{"LINK.DEK", link + "GAME.DEK"}},
       "LINK.DEK",
       "GAME.DEK",
       0604,
       0,
       Setting::kOurFolder,
       {{"LINK.DEK", link + "GAME.DEK"}}},
      {"full disk through a chain of links into a subfolder",
       {{"LINK.DEK", link + "SUB/NEXT.DEK"},
        {"SUB", kFolderMark},
        {"SUB/NEXT.DEK", link + "GAME.DEK"}},
       "LINK.DEK",
       "SUB/GAME.DEK",
       0600,
       8192,
       Setting::kOurFolder,
       {{"LINK.DEK", link + "SUB/NEXT.DEK"},
        {"SUB", kFolderMark},
        {"SUB/NEXT.DEK", link + "GAME.DEK"}}},
      {"full disk through a link in a subfolder that points up",
       {{"SUB", kFolderMark}, {"SUB/UP.DEK", link + "../GAME.DEK"}},
       "SUB/UP.DEK",
       "GAME.DEK",
       0640,
       8192,
       Setting::kOurFolder,
       {{"SUB", kFolderMark}, {"SUB/UP.DEK", link + "../GAME.DEK"}}},
      {"a folder that takes no new file",
       {},
       "GAME.DEK",
       "GAME.DEK",
       0644,
       0,
       Setting::kReadOnlyFolder,
       {}},
      {"another user's deck file in a sticky folder",
       {},
       "GAME.DEK",
       "GAME.DEK",
       0666,
       0,
       Setting::kStickyFolder,
       {}},
  };
  for (const OverwriteCase& c : cases) {
    SCOPED_TRACE(c.label);
    TempFolder folder;
    make_files(folder, c.before);
    const std::string old_deck = deck_file(c.name, 1, " 1 ");
    folder.write(c.real, old_deck);
    ASSERT_EQ(chmod(folder.file(c.real).c_str(), c.mode), 0);
    RunOptions options;
    if (c.setting != Setting::kOurFolder) {
      options.unprivileged = true;
      if (c.setting == Setting::kReadOnlyFolder) folder.share_with_unprivileged();
      ASSERT_EQ(chmod(folder.path().c_str(), c.setting == Setting::kReadOnlyFolder ? 0555 : 01777),
                0);
    }
    RunResult run;
    {
      std::optional<FileSizeLimit> limit;
      if (c.size_limit != 0) limit.emplace(c.size_limit);
      run = tk::testing::run_program("tkdkgen", folder.path(), "2\n" + c.name + "\ny\n", options);
    }
    const bool full = c.size_limit != 0;
    EXPECT_EQ(run.output, banner() + seed_question("2") + name_question(c.name) +
                              file_exists(c.name, "y") +
                              (full ? "Unrecoverable error-- 61 \nHit any key to return to system\n"
                                    : final_message(c.name, " 2 ")));
    EXPECT_EQ(run.status, full ? 1 : 0);
    Files after = c.after;
    after[c.real] = full ? old_deck : deck_file(c.name, 2, " 2 ");
    EXPECT_EQ(folder_contents(folder), after);
    struct stat st;
    ASSERT_EQ(stat(folder.file(c.real).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode);
    ASSERT_EQ(chmod(folder.path().c_str(), 0700), 0);
  }
}

// A deck file whose group is not the user's own keeps it, owner unchanged, when overwritten.
TEST(GeneratorTest, OverwrittenDeckFileKeepsItsGroup) {
  std::optional<gid_t> group = tk::testing::another_group();
  if (!group) GTEST_SKIP() << "the user belongs to no second group";
  TempFolder folder;
  folder.write("GAME.DEK", "old\r\n");
  ASSERT_EQ(chmod(folder.file("GAME.DEK").c_str(), 0640), 0);
  ASSERT_EQ(chown(folder.file("GAME.DEK").c_str(), static_cast<uid_t>(-1), *group), 0);
  RunResult run = tk::testing::run_program("tkdkgen", folder.path(), "2\nGAME.DEK\ny\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(folder_contents(folder), (Files{{"GAME.DEK", deck_file("GAME.DEK", 2, " 2 ")}}));
  struct stat st;
  ASSERT_EQ(stat(folder.file("GAME.DEK").c_str(), &st), 0);
  EXPECT_EQ(st.st_gid, *group);
  EXPECT_EQ(st.st_uid, geteuid());
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// In a sticky folder that anyone may write, another user plants the deck file's name as a link
// to a file of the player's: overwriting it is refused with 70, and no file changes. Where the
// system's own protection of such links is on, the existence test is refused already.
TEST(GeneratorTest, LinkPlantedInASharedFolderIsNotWrittenThrough) {
  if (geteuid() != 0) GTEST_SKIP() << "planting a link owned by another user needs root";
  constexpr unsigned kUser = tk::testing::kUnprivilegedId;
  TempFolder folder;
  ASSERT_EQ(chmod(folder.path().c_str(), 0755), 0);
  make_files(folder, {{"MINE", kFolderMark},
                      {"MINE/NOTES", "notes\r\n"},
                      {"SHARED", kFolderMark},
                      {"SHARED/GAME.DEK", kLinkMark + "../MINE/NOTES"}});
  ASSERT_EQ(chmod(folder.file("SHARED").c_str(), 01777), 0);
  for (const char* name : {"MINE", "MINE/NOTES"}) {
    ASSERT_EQ(lchown(folder.file(name).c_str(), kUser, kUser), 0);
  }
  ASSERT_EQ(lchown(folder.file("SHARED/GAME.DEK").c_str(), kUser - 1, kUser - 1), 0);
  const bool protected_links = tk::testing::read_file("/proc/sys/fs/protected_symlinks") == "1\n";
  RunOptions options;
  options.unprivileged = true;
  RunResult run =
      tk::testing::run_program("tkdkgen", folder.file("SHARED"), "2\nGAME.DEK\ny\n", options);
  EXPECT_EQ(run.output, banner() + seed_question("2") + name_question("GAME.DEK") +
                            (protected_links ? "" : file_exists("GAME.DEK", "y")) +
                            "Unrecoverable error-- 70 \nHit any key to return to system\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(folder_contents(folder), (Files{{"MINE", kFolderMark},
                                            {"MINE/NOTES", "notes\r\n"},
                                            {"SHARED", kFolderMark},
                                            {"SHARED/GAME.DEK", kLinkMark + "../MINE/NOTES"}}));
}

// The new deck file is renamed into place, but its folder cannot be opened to flush the rename
// to the disk: the rename may not survive a power cut, so the run reports it.
TEST(GeneratorTest, FolderThatCannotBeFlushedIsReported) {
  TempFolder folder;
  folder.write("GAME.DEK", "old\r\n");
  RunOptions options;
  options.fault = "open-folder . 1 EIO";
  RunResult run = tk::testing::run_program("tkdkgen", folder.path(), "2\nGAME.DEK\ny\n", options);
  EXPECT_EQ(run.output, banner() + seed_question("2") + name_question("GAME.DEK") +
                            file_exists("GAME.DEK", "y") +
                            "Unrecoverable error-- 57 \nHit any key to return to system\n");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(folder_contents(folder), (Files{{"GAME.DEK", deck_file("GAME.DEK", 2, " 2 ")}}));
}

}  // namespace
}  // namespace tk::generator
