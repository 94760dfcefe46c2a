// Names that a player may type for files that are no plain files: a fifo with nobody at its
// other end or with a writer that never ends, the null and zero devices and a folder. No open
// ever waits for a fifo's other end, a deck file name that reaches no regular file is answered
// at once, and the deck file is left as it was.
#include <sys/stat.h>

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

}  // namespace
}  // namespace tk::testing
