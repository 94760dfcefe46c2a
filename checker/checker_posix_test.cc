// tkdkcheck's repair where only POSIX has the means to try it: a link that points nowhere.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "checker/checker.h"
#include "tests/deck_lines.h"
#include "tests/run_program.h"

namespace tk::checker {
namespace {

using tk::testing::RunOptions;
using tk::testing::RunResult;
using tk::testing::TempFolder;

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

}  // namespace
}  // namespace tk::checker
