// tkdkcheck on Windows, where cmd.exe copies the deleter's files: a name that it would expand.
#include <string>

#include <gtest/gtest.h>

#include "checker/checker.h"
#include "tests/run_program.h"

namespace tk::checker {
namespace {

using tk::testing::RunOptions;
using tk::testing::RunResult;
using tk::testing::TempFolder;

// The generator makes 100%.DEK, and the deck passes; the report says, right after the deck is
// made, that the deleter will refuse the name, where cmd.exe would expand the %.
TEST(CheckerWin32, SaysWhenTheDeleterRefusesTheDecksName) {
  TempFolder folder;
  ASSERT_EQ(tk::testing::run_program("tkdkgen", folder.path(), "1\n100%.DEK\n").status, 0);
  RunOptions options;
  options.arguments = {"100%.DEK"};

  RunResult result = tk::testing::run_program("tkdkcheck", folder.path(), "", options);

  EXPECT_EQ(result.output,
            "100%.DEK: Number 1, File Name 100%.DEK, 162 of 162 cards left\n"
            "Cards played: none\n"
            "Notes (1):\n"
            "  tkdkdel refuses this name: The deck file's name holds %, and the\n"
            "    command interpreter would read it as a variable; give the file a\n"
            "    name without it.\n"
            "100%.DEK passes: the deck of the number 1 less the cards played.\n");
  EXPECT_EQ(result.status, kExitPassed);
}

}  // namespace
}  // namespace tk::checker
