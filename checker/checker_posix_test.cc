// tkdkcheck where only POSIX has the means to try it, or says what only POSIX says: a repair
// through a link that points nowhere, a kill after each call of the file system that a repair
// makes, the deleter's limit on a name's length here, and file names that hold control
// characters.
#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "checker/checker.h"
#include "tests/deck_lines.h"
#include "tests/run_program.h"

namespace tk::checker {
namespace {

using tk::testing::RunOptions;
using tk::testing::RunResult;
using tk::testing::TempFolder;

// The generator's deck for the number 1 as a mail program passes it on: lines ended by a line
// feed alone, which a repair undoes.
std::string mailed_deck() {
  TempFolder folder;
  EXPECT_EQ(tk::testing::run_program("tkdkgen", folder.path(), "1\nGAME1.DEK\n").status, 0);
  std::string lines;
  for (const std::string& line : tk::testing::lines_of(folder.read("GAME1.DEK"))) {
    lines += line + "\n";
  }
  return lines;
}

// NEW is put in place whole by a move that replaces nothing, after its bytes are on the disk:
// stopped after any call of the file system, the repair leaves NEW absent or whole, and where
// it is absent the same repair made again writes it.
TEST(CheckerPosix, RepairKilledAfterAnyCallLeavesNewAbsentOrWhole) {
  const std::string mailed = mailed_deck();
  RunOptions options;
  options.arguments = {"--repair", "MAILED.DEK", "NEW.DEK"};
  TempFolder clean;
  clean.write("MAILED.DEK", mailed);
  ASSERT_EQ(tk::testing::run_program("tkdkcheck", clean.path(), "", options).status, kExitPassed);
  const std::string whole = clean.read("NEW.DEK");
  std::filesystem::remove(clean.file("NEW.DEK"));
  long calls = tk::testing::count_calls("fs", "*", "tkdkcheck", clean.path(), "", options);
  ASSERT_GT(calls, 10);

  int absent = 0;
  int present = 0;
  for (long n = 1; n <= calls; ++n) {
    SCOPED_TRACE("killed after call " + std::to_string(n) + " of " + std::to_string(calls));
    TempFolder folder;
    folder.write("MAILED.DEK", mailed);
    RunOptions killed = options;
    killed.fault = "fs * " + std::to_string(n) + " kill";
    RunResult run = tk::testing::run_program("tkdkcheck", folder.path(), "", killed);
    EXPECT_EQ(run.status, 128 + SIGKILL);
    EXPECT_EQ(folder.read("MAILED.DEK"), mailed);
    if (folder.exists("NEW.DEK")) {
      ++present;
      EXPECT_EQ(folder.read("NEW.DEK"), whole);
      continue;
    }
    ++absent;
    RunResult again = tk::testing::run_program("tkdkcheck", folder.path(), "", options);
    EXPECT_EQ(again.status, kExitPassed) << again.output;
    EXPECT_EQ(folder.read("NEW.DEK"), whole);
  }
  // Both outcomes occur: the kills came before the move and after it.
  EXPECT_GT(absent, 0);
  EXPECT_GT(present, 0);
}

// A flush that fails may have left NEW's bytes off the disk: NEW is not made, the failure is
// told, and the file written beside it is gone.
TEST(CheckerPosix, RepairWhoseFlushFailsMakesNoNew) {
  TempFolder folder;
  folder.write("MAILED.DEK", mailed_deck());
  RunOptions options;
  options.arguments = {"--repair", "MAILED.DEK", "NEW.DEK"};
  options.fault = "flush .tkdkcheck-* 1 EIO";
  RunResult result = tk::testing::run_program("tkdkcheck", folder.path(), "", options);
  EXPECT_EQ(result.status, kExitCannotCheck);
  const std::string last = "NEW.DEK cannot be written: Device I/O error.\n";
  ASSERT_GE(result.output.size(), last.size());
  EXPECT_EQ(result.output.substr(result.output.size() - last.size()), last);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"MAILED.DEK"});
}

// Writing through the link would make a file where it points; the repair writes nothing at all.
TEST(CheckerPosix, RepairNeverWritesThroughALinkThatPointsNowhere) {
  TempFolder folder;
  ASSERT_EQ(tk::testing::run_program("tkdkgen", folder.path(), "1\nGAME1.DEK\n").status, 0);
  std::string lines;
  for (const std::string& line : tk::testing::lines_of(folder.read("GAME1.DEK"))) {
    lines += line + "\n";
  }
  folder.write("MAILED.DEK", lines);
  std::filesystem::create_symlink("nowhere", folder.file("LINK"));
  RunOptions options;
  options.arguments = {"--repair", "MAILED.DEK", "LINK"};

  RunResult result = tk::testing::run_program("tkdkcheck", folder.path(), "", options);

  EXPECT_EQ(result.output, "LINK exists already, and a repair never writes over a file.\n");
  EXPECT_EQ(result.status, kExitCannotCheck);
  EXPECT_FALSE(folder.exists("nowhere"));
  EXPECT_EQ(folder.read("MAILED.DEK"), lines);
}

// A deck file made by the generator under a name longer than the deleter's copy commands carry
// passes, and its report says, right after the deck is made, that the deleter will refuse it.
TEST(CheckerPosix, SaysWhenTheDeleterRefusesTheDecksName) {
  struct Case {
    std::string name;
    std::string notes;
  };
  const Case cases[] = {
      {std::string(102, 'D') + ".DEK", ""},
      {std::string(112, 'D') + ".DEK",
       "Notes (1):\n"
       "  tkdkdel refuses this name: The deck file's name has 116 characters;\n"
       "    the deleter can copy names of up to 106. Give the file a shorter\n"
       "    name.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.size());
    TempFolder folder;
    ASSERT_EQ(tk::testing::run_program("tkdkgen", folder.path(), "1\n" + c.name + "\n").status, 0);
    RunOptions options;
    options.arguments = {c.name};

    RunResult result = tk::testing::run_program("tkdkcheck", folder.path(), "", options);

    EXPECT_EQ(result.output, c.name + ":\n  Number 1, File Name\n  " + c.name +
                                 ",\n  162 of 162 cards left\nCards played: none\n" + c.notes +
                                 c.name +
                                 " passes: the deck of the number 1 less the cards played.\n");
    EXPECT_EQ(result.status, kExitPassed);
  }
}

// A name is shown as every other text from outside: its line feed no longer breaks the outcome's
// one line, nor does its Escape reach whoever reads the report.
TEST(CheckerPosix, NamesWithControlCharactersKeepTheReportsLines) {
  TempFolder folder;
  ASSERT_EQ(tk::testing::run_program("tkdkgen", folder.path(), "1\nGAME1.DEK\n").status, 0);
  const std::string name = "H2\x1b]0;pwned\a\nX.DEK";
  const std::string shown = "H2^[]0;pwned^G^JX.DEK";
  folder.write(name, folder.read("GAME1.DEK"));
  auto check = [&folder](std::vector<std::string> arguments) {
    RunOptions options;
    options.arguments = std::move(arguments);
    return tk::testing::run_program("tkdkcheck", folder.path(), "", options);
  };

  const std::string header = ": Number 1, File Name GAME1.DEK, 162 of 162 cards";
  RunResult checked = check({name});
  EXPECT_EQ(checked.output, shown + header + "\n  left\nCards played: none\n" + shown +
                                " passes: the deck of the number 1 less the cards played.\n");
  EXPECT_EQ(checked.status, kExitPassed);

  RunResult compared = check({"GAME1.DEK", name});
  EXPECT_EQ(compared.output, "GAME1.DEK" + header + " left\nCards played: none\n" + shown + header +
                                 "\n  left\nCards played: none\nComparison of GAME1.DEK and " +
                                 shown +
                                 ":\n  the same number, the same name and the same cards played\n"
                                 "GAME1.DEK and " +
                                 shown + " pass and are in step.\n");

  RunResult repaired = check({"--repair", "GAME1.DEK", "NEW\x1b[2J\n.DEK"});
  EXPECT_EQ(repaired.output, "GAME1.DEK" + header +
                                 " left\nCards played: none\nNEW^[[2J^J.DEK is written: the deck"
                                 " of the number 1 less the cards played.\n");
  EXPECT_EQ(folder.read("NEW\x1b[2J\n.DEK"), folder.read("GAME1.DEK"));
  EXPECT_EQ(repaired.status, kExitPassed);

  RunResult unknown = check({"-\x1b[2J"});
  EXPECT_EQ(unknown.error_output.substr(0, unknown.error_output.find('\n')),
            "tkdkcheck: unknown option -^[[2J");
}

}  // namespace
}  // namespace tk::checker
