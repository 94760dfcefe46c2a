// Names that a player may type for files that are no plain files: a fifo with nobody at its
// other end or with a writer that never ends, the null and zero devices and a folder. No open
// ever waits for a fifo's other end, a deck file name that reaches no regular file is answered
// at once, and the deck file is left as it was. The files with fixed names beside the deck are
// used only when they are regular files, and a deleter that runs out of memory says so.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/run_program.h"
#include "tests/screens.h"

namespace tk::testing {
namespace {

using namespace tk::viewer::screens;

const std::string kNoName =
    "\nYou Did Not Enter a File Name. Do You Want To Quit the Program? (Y or N) ";
const std::string kAnotherName = "Do You Wish to Enter Another File Name? (Y or N) :";

std::string start_over(int code) {
  return "Unrecoverable error-- " + std::to_string(code) + " \n\nHit Any Key To Continue: \n";
}

// After the viewer has started over: an empty name and "Y" to the quit question.
std::string quit_after_start_over() {
  return opening() + deck_prompt("") + kNoName + "Y\n" + closing();
}

// Up to the feedback for 201 in file mode with the card output file `name` (OUTNAME `shown`)
// already there, and the choice `choice`.
std::string file_mode_lookup(const std::string& name, const std::string& shown,
                             const std::string& choice) {
  return start("mydeck.dek", "MYDECK.DEK", "F") + output_file_prompt(name) +
         already_exists(shown, choice) + first_prompt("201") + found("201") +
         next_prompt("", false);
}

// The answer to a deck file name that is no deck file, and "n" to another name.
std::string not_a_deck(const std::string& name, const std::string& shown) {
  return opening() + deck_prompt(name) + kClear + shown + " Is Not a DeckFile for Talvek!\n\n" +
         kAnotherName + "n\n" + closing();
}

struct ViewerCase {
  const char* what;
  std::string input;
  std::string expected;
};

TEST(SpecialFiles, ViewerGivenAFifoTheNullDeviceOrAFolder) {
  const std::vector<ViewerCase> cases = {
      {"card output file: a fifo nobody reads, overwritten",
       "mydeck.dek\nF\nfifo\nO\n201\n\n\n\nY\n",
       file_mode_lookup("fifo", "FIFO", "O") + start_over(68) + quit_after_start_over()},
      {"card output file: a fifo nobody reads, appended", "mydeck.dek\nF\nfifo\nA\n201\n\n\n\nY\n",
       file_mode_lookup("fifo", "FIFO", "A") + start_over(68) + quit_after_start_over()},
      {"card output file: the null device, overwritten", "mydeck.dek\nF\n/dev/null\nO\n201\n\n",
       file_mode_lookup("/dev/null", "/DEV/NULL", "O") + written(1, "/DEV/NULL") + closing()},
      {"card output file: the null device, appended", "mydeck.dek\nF\n/dev/null\nA\n201\n\n",
       file_mode_lookup("/dev/null", "/DEV/NULL", "A") + written(1, "/DEV/NULL") + closing()},
      {"card output file: a folder", "mydeck.dek\nF\nsub\n\n\nY\n",
       start("mydeck.dek", "MYDECK.DEK", "F") + output_file_prompt("sub") + start_over(75) +
           quit_after_start_over()},
      {"deck file: a fifo nobody writes", "fifo\nn\n", not_a_deck("fifo", "FIFO")},
      {"deck file: a fifo that is written", "held\nn\n", not_a_deck("held", "HELD")},
      {"deck file: the null device", "/dev/null\nn\n", not_a_deck("/dev/null", "/DEV/NULL")},
      {"deck file: the zero device", "/dev/zero\nn\n", not_a_deck("/dev/zero", "/DEV/ZERO")},
      {"deck file: a folder", "sub\nn\n", not_a_deck("sub", "SUB")},
  };
  for (const ViewerCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    RunResult made = run_program("tkdkgen", folder.path(), "1\nmydeck.dek\n");
    ASSERT_EQ(made.status, 0) << made.output;
    const std::string deck = folder.read("mydeck.dek");
    ASSERT_EQ(mkfifo(folder.file("fifo").c_str(), 0666), 0);
    ASSERT_EQ(mkdir(folder.file("sub").c_str(), 0777), 0);
    HeldFifo held(folder.file("held"));
    RunResult run = run_program("tkdkview", folder.path(), c.input);
    EXPECT_EQ(run.output, c.expected);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(folder.read("mydeck.dek"), deck);
  }
}

// The deleter asks the same: the zero device and a written fifo are no deck files, and nothing
// is copied or logged.
TEST(SpecialFiles, DeleterGivenTheZeroDeviceOrAWrittenFifo) {
  using deleter::screens::name_prompt;
  TempFolder folder;
  HeldFifo held(folder.file("held"));
  RunOptions no_comspec;
  no_comspec.unset = {"COMSPEC"};
  RunResult run = run_program("tkdkdel", folder.path(), "/dev/zero\ny\nheld\nn\n", no_comspec);
  const std::string another = "Do You Wish to Enter Another File Name? (Y or N): ";
  EXPECT_EQ(run.output, deleter::screens::opening() + name_prompt("/dev/zero") + kClear +
                            "\n/DEV/ZERO Is Not a DeckFile for Talvek!\n\n" + another + "y\n\n" +
                            name_prompt("held") + kClear +
                            "\nHELD Is Not a DeckFile for Talvek!\n\n" + another + "n\n" +
                            closing());
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(folder.exists("ZOLDDECK.BAK"));
  EXPECT_FALSE(folder.exists("CARDNUM.DEL"));
}

namespace deleter_screens = deleter::screens;

// A folder with GAME1.DEK as the generator writes it for the number 1.
struct DeckBeside {
  DeckBeside() {
    RunResult made = run_program("tkdkgen", folder.path(), "1\nGAME1.DEK\n");
    EXPECT_EQ(made.status, 0) << made.output;
    deck = folder.read("GAME1.DEK");
  }
  TempFolder folder;
  std::string deck;
};

RunOptions without_comspec() {
  RunOptions options;
  options.unset = {"COMSPEC"};
  return options;
}

// What stands under a fixed name of the deleter's: a fifo that another program holds open at
// both ends (which gives a few bytes and then never ends), or a link to the zero device.
struct SpecialFile {
  const char* what;
  std::function<std::unique_ptr<HeldFifo>(const std::string& path)> make;
};

const std::vector<SpecialFile> kSpecialFiles = {
    {"a fifo held open", [](const std::string& path) { return std::make_unique<HeldFifo>(path); }},
    {"a link to the zero device",
     [](const std::string& path) {
       EXPECT_EQ(symlink("/dev/zero", path.c_str()), 0);
       return std::unique_ptr<HeldFifo>();
     }},
};

// The deletion log is no regular file when the deleter starts it: refused with 75 at once.
TEST(SpecialFiles, DeleterRefusesALogThatIsNoRegularFile) {
  for (const SpecialFile& special : kSpecialFiles) {
    SCOPED_TRACE(special.what);
    DeckBeside deck;
    std::unique_ptr<HeldFifo> held = special.make(deck.folder.file("cardnum.del"));
    RunResult run = run_program("tkdkdel", deck.folder.path(), "GAME1.DEK\n", without_comspec());
    EXPECT_EQ(run.output, deleter_screens::opening() + deleter_screens::name_prompt("GAME1.DEK") +
                              deleter_screens::copy_made("GAME1.DEK") + stop_report(75));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(deck.folder.read("GAME1.DEK"), deck.deck);
  }
}

// The log is swapped while the deleter asks for the confirmation, which then reads it to put
// it back after a failure: a fifo or a device is refused with 75 without a wait, and a log too
// large for the memory the deleter has is the numbered error 7. The deck file stays as it was.
TEST(SpecialFiles, DeleterGivenAnOddLogAtTheConfirmation) {
  const std::string before_answer =
      deleter_screens::opening() + deleter_screens::name_prompt("GAME1.DEK") +
      deleter_screens::backed_up("GAME1.DEK") + deleter_screens::card_prompt("201") +
      deleter_screens::found("201", "GAME1.DEK", "Y");
  struct Case {
    const char* what;
    std::function<std::unique_ptr<HeldFifo>(const std::string& path)> make;
    int code;
  };
  std::vector<Case> cases;
  for (const SpecialFile& special : kSpecialFiles)
    cases.push_back({special.what, special.make, 75});
    // A sanitizer's runtime reserves more address space than any such limit leaves.
#if !defined(__SANITIZE_ADDRESS__)
  cases.push_back({"a log of 64 GB, not on the disk",
                   [](const std::string& path) {
                     std::filesystem::resize_file(path, std::uintmax_t{64} << 30);
                     return std::unique_ptr<HeldFifo>();
                   },
                   7});
#else
  std::cout << "The deleter's run out of memory is not tried under the address sanitizer.\n";
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DeckBeside deck;
    // Only the case that needs it: a sanitizer's runtime does not start under the limit.
    std::optional<MemoryLimit> limit;
    if (c.code == 7) limit.emplace(rlim_t{1} << 30);
    RunningProgram deleter("tkdkdel", deck.folder.path(), without_comspec());
    limit.reset();
    ASSERT_TRUE(deleter.answer_at("Please Enter Your Deck File Name: ", "GAME1.DEK\n"));
    ASSERT_TRUE(deleter.answer_at("or Q to Quit: ", "201\n"));
    ASSERT_TRUE(deleter.answer_at("Confirm Deletion of the Card (Y or N): ", "Y\n"));
    std::filesystem::remove(deck.folder.file("cardnum.del"));
    if (c.code == 7) deck.folder.write("cardnum.del", "");
    std::unique_ptr<HeldFifo> held = c.make(deck.folder.file("cardnum.del"));
    RunResult run = deleter.finish();
    EXPECT_EQ(run.output, before_answer + stop_report(c.code));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(deck.folder.read("GAME1.DEK"), deck.deck);
  }
}

// tkdkcheck reads the deleter's log and backup beside the deck file only when they are regular
// files, and not at all when they are larger than any log or deck: its report is the same as
// with no such files there.
TEST(SpecialFiles, CheckerIgnoresOddFilesBesideTheDeck) {
  DeckBeside plain;
  RunOptions check;
  check.arguments = {"GAME1.DEK"};
  RunResult expected = run_program("tkdkcheck", plain.folder.path(), "", check);
  ASSERT_EQ(expected.status, 0) << expected.output;
  for (const char* name : {"cardnum.del", "zolddeck.bak"}) {
    std::vector<SpecialFile> odd = kSpecialFiles;
    odd.push_back({"a file of 64 GB, not on the disk", [](const std::string& path) {
                     std::ofstream(path) << "Cards Removed from GAME1.DEK\r\n\r\n201\r\n";
                     std::filesystem::resize_file(path, std::uintmax_t{64} << 30);
                     return std::unique_ptr<HeldFifo>();
                   }});
    for (const SpecialFile& special : odd) {
      SCOPED_TRACE(std::string(name) + ": " + special.what);
      DeckBeside deck;
      std::unique_ptr<HeldFifo> held = special.make(deck.folder.file(name));
      RunResult run = run_program("tkdkcheck", deck.folder.path(), "", check);
      EXPECT_EQ(run.output, expected.output);
      EXPECT_EQ(run.status, 0);
    }
  }
}

}  // namespace
}  // namespace tk::testing
