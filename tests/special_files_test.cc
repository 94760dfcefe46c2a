// Names that a player may type for files that are no plain files: a fifo with nobody at its
// other end, the null device and a folder. No open ever waits for a fifo's other end, and the
// deck file is left as it was.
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
      {"deck file: a fifo nobody writes", "fifo\nn\n",
       opening() + deck_prompt("fifo") + kClear + "FIFO Is Not a DeckFile for Talvek!\n\n" +
           kAnotherName + "n\n" + closing()},
      {"deck file: the null device", "/dev/null\nn\n",
       opening() + deck_prompt("/dev/null") + kClear +
           "/DEV/NULL Is Not a DeckFile for Talvek!\n\n" + kAnotherName + "n\n" + closing()},
      {"deck file: a folder", "sub\n\n\nY\n",
       opening() + deck_prompt("sub") + start_over(75) + quit_after_start_over()},
  };
  for (const ViewerCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    RunResult made = run_program("tkdkgen", folder.path(), "1\nmydeck.dek\n");
    ASSERT_EQ(made.status, 0) << made.output;
    const std::string deck = folder.read("mydeck.dek");
    ASSERT_EQ(mkfifo(folder.file("fifo").c_str(), 0666), 0);
    ASSERT_EQ(mkdir(folder.file("sub").c_str(), 0777), 0);
    RunResult run = run_program("tkdkview", folder.path(), c.input);
    EXPECT_EQ(run.output, c.expected);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(folder.read("mydeck.dek"), deck);
  }
}

}  // namespace
}  // namespace tk::testing
